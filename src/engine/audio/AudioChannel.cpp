#include "engine/audio/AudioChannel.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace tl {

AudioChannel::AudioChannel(std::shared_ptr<AudioDevice> device, int id)
    : device_(std::move(device)), id_(id) {}

AudioChannel::~AudioChannel() {
    device_->releaseChannel(id_);
}

void AudioChannel::play(const AudioClip& clip, bool loop, float volume) {
    Mix_HaltChannel(id_);
    setVolume(volume);
    if (clip.chunk()) Mix_PlayChannel(id_, clip.chunk(), loop ? -1 : 0);
}

void AudioChannel::stop() {
    Mix_HaltChannel(id_);
}

void AudioChannel::setVolume(float volume) {
    Mix_Volume(id_, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool AudioChannel::mixing() const {
    return Mix_Playing(id_) != 0;
}

}  // namespace tl
