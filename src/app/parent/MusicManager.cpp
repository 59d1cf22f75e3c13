/*
 * Keeps one music object for the run and plays or stops it by the saved switch. Either instance()
 * or onCreate registers the object and makes it persistent, whichever runs first; the static
 * reference they share then marks a later copy as extra.
 */
#include "app/parent/MusicManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/TextLabel.h"
#include "engine/store/SaveStore.h"

namespace tl {

WeakRef<MusicManager> MusicManager::_instance;

MusicManager* MusicManager::instance(Engine& engine) {
    if (!_instance) {
        if (MusicManager* found = engine.findComponent<MusicManager>()) {
            _instance = WeakRef<MusicManager>(found);
            engine.makePersistent(found->object());
        }
    }
    return _instance.get();
}

void MusicManager::onCreate() {
    engine().setTargetFrameRate(kFrameRate);
    if (!_instance) {
        _instance = WeakRef<MusicManager>(this);
        engine().makePersistent(object());
    } else if (_instance.get() != this) {
        // A further copy, say from a scene loaded again, gives way to the registered one.
        engine().destroy(object());
    }
}

void MusicManager::onStart() {
    // Once per run, as the object persists.
    if (_instance.get() != this) return;
    auto* source = object().get<AudioSource>();
    SaveStore* save = engine().service<SaveStore>();
    if (save && save->hasKey(kSaveKey)) {
        engine().log("reset");
        const int check = save->getInt(kSaveKey, 0);
        if (!source) return;
        // A stored 2 stops the source and 1 plays it; another value leaves it as it was.
        if (check == kOff) source->stop();
        if (check == kOn) source->play();
        return;
    }
    // First run.
    if (save) save->setInt(kSaveKey, kOn);
    if (source) source->play();
    if (SceneObject* text = engine().find("MusicText"))
        if (auto* label = text->get<TextLabel>()) label->setText("On");
}

}  // namespace tl
