/*
 * Starts or stops the background music from a saved switch and lets other code set its loudness.
 * onCreate claims the single instance, and onStart then compares itself with it, so a copy that
 * did not get the claim leaves the switch and the sound alone.
 */
#include "app/shell/MusicManager.h"

#include "app/contracts/Words.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/store/SaveStore.h"
#include "engine/ui/TextLabel.h"

namespace tl {

void MusicManager::onCreate() {
    engine().setTargetFrameRate(kFrameRate);
    claimInstance(*this, Keep::ForRun);
}

void MusicManager::onStart() {
    // Once per run, as the object persists.
    if (Instance() != this) return;
    auto* source = object().get<AudioSource>();
    SaveStore* save = engine().service<SaveStore>();
    // With no save store, each run takes the first-run path below. A saved value that is neither
    // kOn nor kOff leaves the source as it was.
    if (save && save->hasKey(kSaveKey)) {
        engine().log("reset");
        const int check = save->getInt(kSaveKey, 0);
        if (!source) return;
        if (check == kOff) source->stop();
        if (check == kOn) source->play();
        return;
    }
    // First run.
    if (save) save->setInt(kSaveKey, kOn);
    if (source) source->play();
    if (SceneObject* text = engine().scenes().find("MusicText"))
        if (auto* label = text->get<TextLabel>()) label->setText(tr("On"));
}

void MusicManager::setVolume(float volume) {
    if (auto* source = object().get<AudioSource>()) source->setVolume(volume);
}

}  // namespace tl
