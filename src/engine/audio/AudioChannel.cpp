/*
 * Plays clips on a claimed mixer channel or on the mixer's music stream, and softens the click
 * that cutting a sound would make. The channel methods halt and start sounds through the mixer,
 * then raise a flag on one declicker shared by the process. The audio thread runs that declicker
 * over the finished mix, takes the flag and slopes from the last sample sent out into the new
 * sound.
 */
#include "engine/audio/AudioChannel.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MixerLibrary.h"

namespace tl {

namespace {

constexpr float kSmoothSeconds = 0.004f;  // time for the step to fall to about a third

// The declicker on the mixer's output, registered once for each opened device (closing the
// mixer removes it).
Declicker* outputDeclicker(const std::shared_ptr<AudioDevice>& device) {
    static Declicker declicker(44100, 2);
    static std::weak_ptr<AudioDevice> registeredFor;
    if (!device || !device->isOpen()) return nullptr;
    // A weak_ptr to a destroyed device locks to null, so a new device gets its own registration.
    // configure() comes first, because once registered the audio thread may be inside process().
    if (registeredFor.lock() != device) {
        const AudioDevice::Format& f = device->format();
        const bool handled = f.sampleFormat == AUDIO_S16SYS || f.sampleFormat == AUDIO_F32SYS;
        if (!handled) return nullptr;
        declicker.configure(f.frequency, f.channels);
        const bool isFloat = f.sampleFormat == AUDIO_F32SYS;
        mixer().RegisterEffect(
            MIX_CHANNEL_POST,
            isFloat ? [](int, void* stream, int len, void* d) {
                static_cast<Declicker*>(d)->process(static_cast<float*>(stream), static_cast<size_t>(len) / 4);
            }
                    : [](int, void* stream, int len, void* d) {
                          static_cast<Declicker*>(d)->process(static_cast<int16_t*>(stream),
                                                              static_cast<size_t>(len) / 2);
                      },
            nullptr, &declicker);
        registeredFor = device;
    }
    return &declicker;
}

}  // namespace

void Declicker::configure(int frequency, int channels) {
    channels_ = std::max(channels, 1);
    // The factor per frame: at 44100 Hz, 0.004 s is 176.4 frames, so decay_ is exp(-1 / 176.4),
    // about 0.9943.
    decay_ = std::exp(-1.0f / (kSmoothSeconds * static_cast<float>(std::max(frequency, 1))));
    last_.assign(static_cast<size_t>(channels_), 0.0f);
    offset_.assign(static_cast<size_t>(channels_), 0.0f);
}

void Declicker::process(int16_t* samples, size_t count) {
    run(samples, count, 32767.0f);
}

void Declicker::process(float* samples, size_t count) {
    run(samples, count, 1.0f);
}

template <class T>
void Declicker::run(T* samples, size_t count, float full) {
    const size_t ch = static_cast<size_t>(channels_);
    const size_t frames = count / ch;
    if (frames == 0) return;
    // With no earlier slope left, a last output of 8000 and a first new sample of 0 give an offset
    // of 8000. That sample goes out as 8000 and, if silence follows, the next as about 7955.
    if (cut_.exchange(false, std::memory_order_acq_rel))
        for (size_t c = 0; c < ch; ++c) offset_[c] += last_[c] - static_cast<float>(samples[c]);
    for (size_t i = 0; i < frames; ++i) {
        for (size_t c = 0; c < ch; ++c) {
            T& s = samples[i * ch + c];
            if (offset_[c] != 0.0f) {
                s = static_cast<T>(std::clamp(static_cast<float>(s) + offset_[c], -full, full));
                offset_[c] = std::fabs(offset_[c]) < full * 1e-5f ? 0.0f : offset_[c] * decay_;
            }
        }
    }
    for (size_t c = 0; c < ch; ++c) last_[c] = static_cast<float>(samples[(frames - 1) * ch + c]);
}

AudioChannel::AudioChannel(std::shared_ptr<AudioDevice> device, int id)
    : device_(std::move(device)), id_(id) {
    // Registering here lets last_ follow the output before the first cut needs it.
    outputDeclicker(device_);
}

AudioChannel::~AudioChannel() {
    const bool cut = mixing();
    if (streaming_) mixer().HaltMusic();
    device_->releaseChannel(id_);
    if (cut) smoothCut();
}

void AudioChannel::play(const AudioClip& clip, bool loop, float volume) {
    // halt() reads streaming_ for the old sound, so it runs before the new value is set.
    // setVolume() in turn needs the new value to know whether the music volume is meant too.
    const bool cut = halt();
    streaming_ = clip.music() != nullptr;
    setVolume(volume);
    if (clip.music()) {
        // The mixer has one music stream; the channel that started it owns it.
        mixer().PlayMusic(clip.music(), loop ? -1 : 1);
    } else if (clip.chunk()) {
        // This call counts repeats, so 0 plays once, while PlayMusic counts plays, so there 1
        // does.
        mixer().PlayChannelTimed(id_, clip.chunk(), loop ? -1 : 0, -1);
    }
    if (cut) smoothCut();
}

void AudioChannel::stop() {
    if (halt()) smoothCut();
}

bool AudioChannel::halt() {
    // Read before the halts, after which nothing would count as sounding.
    const bool sounding = mixing();
    if (streaming_) {
        mixer().HaltMusic();
        streaming_ = false;
    }
    mixer().HaltChannel(id_);
    return sounding;
}

void AudioChannel::smoothCut() {
    if (Declicker* d = outputDeclicker(device_)) d->cut();
}

void AudioChannel::setVolume(float volume) {
    // MIX_MAX_VOLUME is 128, so 0.5 becomes 64 and 0.3 becomes 38.
    const int v = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (streaming_) mixer().VolumeMusic(v);
    mixer().Volume(id_, v);
}

bool AudioChannel::mixing() const {
    return streaming_ ? mixer().PlayingMusic() != 0 : mixer().Playing(id_) != 0;
}

}  // namespace tl
