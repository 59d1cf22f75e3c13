#include "app/shell/AudioManager.h"

#include "app/contracts/Messages.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace tl {

void AudioManager::onCreate() {
    subscribe<&AudioManager::OnplayPopButton>(msg::PopButton);
    // A later copy unsubscribes when it is disabled, at the end of this frame.
    claimInstance(*this, Keep::ForRun);
}

void AudioManager::onStart() {
    audioPlayer = object().get<AudioSource>();
}

void AudioManager::OnplayPopButton(const BusMessage&) {
    if (audioPlayer) audioPlayer->play();
}

}  // namespace tl
