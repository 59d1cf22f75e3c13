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
    if (streaming_) Mix_HaltMusic();
    device_->releaseChannel(id_);
}

void AudioChannel::play(const AudioClip& clip, bool loop, float volume) {
    stop();
    streaming_ = clip.music() != nullptr;
    setVolume(volume);
    if (clip.music()) {
        // The mixer has one music stream; the channel that started it owns it.
        Mix_PlayMusic(clip.music(), loop ? -1 : 1);
    } else if (clip.chunk()) {
        Mix_PlayChannel(id_, clip.chunk(), loop ? -1 : 0);
    }
}

void AudioChannel::stop() {
    if (streaming_) {
        Mix_HaltMusic();
        streaming_ = false;
    }
    Mix_HaltChannel(id_);
}

void AudioChannel::setVolume(float volume) {
    const int v = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (streaming_) Mix_VolumeMusic(v);
    Mix_Volume(id_, v);
}

bool AudioChannel::mixing() const {
    return streaming_ ? Mix_PlayingMusic() != 0 : Mix_Playing(id_) != 0;
}

}  // namespace tl
