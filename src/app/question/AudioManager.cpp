#include "app/question/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace tl {

WeakRef<AudioManager> AudioManager::_instance;

AudioManager* AudioManager::instance(Engine& engine) {
    if (!_instance) {
        if (AudioManager* found = engine.findComponent<AudioManager>()) {
            _instance = WeakRef<AudioManager>(found);
            engine.makePersistent(found->object());
        }
    }
    return _instance.get();
}

void AudioManager::onCreate() {
    engine().bus().subscribe("PopButton", Handler::of<&AudioManager::OnplayPopButton>(this), true);
    if (!_instance) {
        _instance = WeakRef<AudioManager>(this);
        engine().makePersistent(object());
    } else if (_instance.get() != this) {
        // It unsubscribes when it is disabled, at the end of this frame.
        engine().destroy(object());
    }
}

void AudioManager::onStart() {
    audioPlayer = object().get<AudioSource>();
}

void AudioManager::onDisable() {
    engine().bus().unsubscribe("PopButton", Handler::of<&AudioManager::OnplayPopButton>(this), true);
}

void AudioManager::OnplayPopButton(const BusMessage&) {
    if (audioPlayer) audioPlayer->play();
}

}  // namespace tl
