#include "app/question/AudioManager.h"

#include "app/contracts/Messages.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace tl {

void AudioManager::onCreate() {
    engine().bus().subscribe(msg::PopButton, Handler::of<&AudioManager::OnplayPopButton>(this), true);
    // A later copy unsubscribes when it is disabled, at the end of this frame.
    claimInstance(*this, Keep::ForRun);
}

void AudioManager::onStart() {
    audioPlayer = object().get<AudioSource>();
}

void AudioManager::onDisable() {
    engine().bus().unsubscribe(msg::PopButton, Handler::of<&AudioManager::OnplayPopButton>(this), true);
}

void AudioManager::OnplayPopButton(const BusMessage&) {
    if (audioPlayer) audioPlayer->play();
}

}  // namespace tl
