/*
 * Routes button names to panel switches, the music toggle or a gate request, and opens a link only
 * when the gate's answer comes back over the bus. Request and answer are separate messages and no
 * pending link is remembered between them: the returned word alone picks the address. The music
 * choice lives in the save store; the label and the audio source follow it.
 */
#include "app/parent/SettingController.h"

#include "app/contracts/Messages.h"
#include "app/contracts/Words.h"
#include "app/shell/MusicManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/platform/AppVersion.h"
#include "engine/platform/LinkOpener.h"
#include "engine/store/SaveStore.h"
#include "engine/ui/TextLabel.h"

namespace tl {

namespace {

// The gate request of each link button.
struct GateButton {
    const char* name;
    const char* key;
};
constexpr GateButton kGateButtons[] = {{"likeus", "LIKEUS"},   {"moregames", "MOREGAMES"},
                                       {"privacy", "PRIVACY"}, {"contactus", "CONTACTUS"},
                                       {"moreApps", "TBSITE"}, {"rateme", "RATING"}};

// Tolerates a panel that was never assigned.
void setActive(SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

}  // namespace

void SettingController::onEnable() {
    if (vecText) vecText->setText(appVersion());
    subscribe<&SettingController::OnParentGateReturn>(msg::ParentGateReturn);
}

void SettingController::onStart() {
    setActive(creditObj, false);
    setActive(settingObj, false);
    musicManager = engine().scenes().find(MusicManager::kObjectName);
    const SaveStore* save = engine().service<SaveStore>();
    // Without a saved choice the label keeps the text it already has, as it does for a value that
    // is neither kOn nor kOff.
    if (save && save->hasKey(MusicManager::kSaveKey)) {
        const int check = save->getInt(MusicManager::kSaveKey, 0);
        if (check == MusicManager::kOn) setMusicLabel(tr("On"));
        if (check == MusicManager::kOff) setMusicLabel(tr("Off"));
    }
}

void SettingController::BtnTapped(const std::string& btnName) {
    // Published before the name is matched, so a name that no branch knows still sends it.
    engine().bus().publish(this, msg::PopButton, 1);
    for (const GateButton& b : kGateButtons)
        if (btnName == b.name) {
            engine().bus().publish(this, msg::ParentGate, std::string(b.key));
            return;
        }
    if (btnName == "music") {
        toggleMusic();
    } else if (btnName == "closeSettings") {
        setActive(settingObj, false);
    } else if (btnName == "credits") {
        setActive(creditObj, true);
        setActive(settingObj, false);
    } else if (btnName == "closeCredits") {
        setActive(creditObj, false);
        setActive(settingObj, true);
    } else if (btnName == "settingOpen") {
        setActive(settingObj, true);
    }
}

// The saved value decides the direction, not whether the source is playing. Anything but kOff
// counts as on, so the tap then saves kOff and stops the music.
void SettingController::toggleMusic() {
    SaveStore* save = engine().service<SaveStore>();
    const int check = save ? save->getInt(MusicManager::kSaveKey, 0) : 0;
    AudioSource* music = musicManager ? musicManager->get<AudioSource>() : nullptr;
    const bool turnOn = check == MusicManager::kOff;
    if (save) save->setInt(MusicManager::kSaveKey, turnOn ? MusicManager::kOn : MusicManager::kOff);
    setMusicLabel(turnOn ? tr("On") : tr("Off"));
    // The choice and the label are already updated here, so a missing audio source costs only the
    // immediate play or stop.
    if (!music) return;
    if (turnOn)
        music->play();
    else
        music->stop();
}

void SettingController::setMusicLabel(const std::string& text) {
    if (!musicText) return;
    if (auto* label = musicText->get<TextLabel>()) label->setText(text);
}

void SettingController::OnParentGateReturn(const BusMessage& message) {
    engine().log("fired PGreturn");
    const std::string url = linkFor(message.asString());
    // An unknown word, or a feedback request with no support address, gives an empty string and
    // opens nothing.
    if (!url.empty()) openLink(engine(), url);
}

std::string SettingController::linkFor(const std::string& word) const {
    if (word == "likeus") return links.socialPage;
    if (word == "moregames") return links.developerPage();
    if (word == "privacy") return links.privacyPage();
    if (word == "contactus") return feedbackMail();
    if (word == "rateme") return links.detailsPage(GplayBundleId);
    if (word == "tbsite") return links.webSite;
    return {};
}

std::string SettingController::feedbackMail() const {
    if (links.supportMail.empty()) return {};
    // Only the values are escaped, so the separators keep their meaning: the title "Maze" gives
    // "subject=Feedback%20for%20Maze%20Gplay".
    return "mailto:" + links.supportMail + "?subject=" + MyEscapeURL("Feedback for " + titleApp + " Gplay") +
           "&body=" + MyEscapeURL("Your Message:");
}

std::string SettingController::MyEscapeURL(std::string_view url) {
    const std::string escaped = escapeQueryValue(url);
    std::string out;
    // Each replaced '+' adds two characters, so the 8 spare ones cover four spaces before the
    // string may have to grow.
    out.reserve(escaped.size() + 8);
    for (const char c : escaped) {
        if (c == '+')
            out += "%20";
        else
            out += c;
    }
    return out;
}

}  // namespace tl
