#include "app/parent/LanguageController.h"

#include <string>

#include "app/contracts/Messages.h"
#include "app/words/Languages.h"
#include "engine/core/Engine.h"

namespace tl {

namespace {

// Set by a switch, read by the panel of the scene built for the new language.
bool reopenSettings = false;

void setActive(SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

}  // namespace

void LanguageController::onEnable() {
    subscribe<&LanguageController::OnParentGateReturn>(msg::ParentGateReturn);
}

void LanguageController::onStart() {
    setActive(languagePanel, false);
    if (!reopenSettings) return;
    reopenSettings = false;
    setActive(settingsPanel, true);
}

void LanguageController::pop() {
    engine().bus().publish(this, msg::PopButton, 1);
}

void LanguageController::openTapped() {
    pop();
    engine().bus().publish(this, msg::ParentGate, std::string(kGateKey));
}

void LanguageController::closeTapped() {
    pop();
    setActive(languagePanel, false);
    setActive(settingsPanel, true);
}

void LanguageController::pick(int index) {
    pop();
    if (index < 0 || static_cast<size_t>(index) >= kLanguages.size()) return;
    const Language& chosen = kLanguages[static_cast<size_t>(index)];
    if (&chosen == &Languages::current()) return closeTapped();
    Languages::choose(engine(), chosen);
    // Every text of the scene was written when it was built: build it again in the new words.
    reopenSettings = true;
    if (Scene* scene = engine().scenes().current()) engine().scenes().load(scene->name());
}

void LanguageController::OnParentGateReturn(const BusMessage& message) {
    if (message.asString() != kGateWord) return;
    setActive(languagePanel, true);
    setActive(settingsPanel, false);
}

}  // namespace tl
