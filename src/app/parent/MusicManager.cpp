#include "app/parent/MusicManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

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
        engine().destroy(object());
    }
}

void MusicManager::onStart() {
    // Once per run, as the object persists. The saved on/off switch arrives with the settings panel.
    if (_instance.get() != this) return;
    if (auto* source = object().get<AudioSource>()) source->play();
}

}  // namespace tl
