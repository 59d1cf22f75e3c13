#include "scenes/LanguagePanel.h"

#include <string>

#include "app/contracts/Words.h"
#include "app/parent/LanguageController.h"
#include "app/words/Languages.h"
#include "engine/ui/Button.h"
#include "scenes/ParentKit.h"
#include "scenes/SceneKit.h"

namespace tl {

using namespace parentkit;

void buildLanguagePanel(Scene& s, SceneObject& area, SceneObject& settingsPanel) {
    constexpr int L = kSettingsLayer;
    // On an object that stays active, so it hears the gate's answer while the panel is hidden.
    SceneObject& holder = s.create("Language", &area);
    auto& lc = holder.add<LanguageController>();
    lc.settingsPanel = &settingsPanel;
    iconButton(s, "LanguageButton", settingsPanel, {2.85f, 2.4f, 0}, 5.5f, "language", tr("Language"), L)
        .get<Button>()
        ->bind<&LanguageController::openTapped>(lc);

    const float height = 1.9f + 1.35f * static_cast<float>(kLanguages.size());
    SceneObject& p = panel(s, "LanguagePanel", holder, 8.0f, height, L);
    lc.languagePanel = &p;
    const float top = height / 2 - 0.42f;
    // Left-aligned in its bar, as the other panels' titles.
    TextLabel& title = text(s, "Title", tr("Language"), {-8.0f, top, 0}, 52, kInk, L + 2, &p);
    title.fitWidth = 5.6f;
    keepBetween(title, -3.45f, 2.8f);
    closeButton(s, "CloseLanguage", p, {3.35f, top, 0}, L)
        .get<Button>()
        ->bind<&LanguageController::closeTapped>(lc);
    // Each language by its own name, whatever the current one: a parent finds theirs in any.
    for (size_t i = 0; i < kLanguages.size(); ++i) {
        const Language& l = kLanguages[i];
        const bool current = &l == &Languages::current();
        iconButton(s, std::string("Language_") + l.code, p,
                   {0, top - 1.45f - 1.35f * static_cast<float>(i), 0}, 5.6f, "", l.name, L, current)
            .get<Button>()
            ->bind<&LanguageController::pick>(lc, static_cast<int>(i));
    }
}

}  // namespace tl
