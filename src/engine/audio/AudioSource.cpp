/*
 * Starts and stops a clip for a component while keeping its own record of what plays and since
 * when. play() notes the clip, loop flag and game time before driving the channel, and isPlaying()
 * reads just those notes, so the answer is the same without a channel. Disabling or destroying the
 * component gives the channel back.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace tl {

AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf(o), clip(o.clip), volume(o.volume), loop(o.loop), playOnStart(o.playOnStart) {}

AudioSource::~AudioSource() = default;

void AudioSource::play() {
    if (!clip) {
        stop();
        return;
    }
    if (!isEnabled()) {
        engine().log("AudioSource " + object().path() + ": play() while disabled is ignored");
        return;
    }
    // Claimed on the first play and kept for later ones; if none was to be had, the next play()
    // asks again.
    if (!channel_)
        if (auto* audio = engine().service<AudioSystem>()) channel_ = audio->claimChannel();
    playing_ = clip;
    playingLoop_ = loop;
    startedAt_ = engine().time();
    if (channel_) channel_->play(*clip, loop, volume);
    emit("play");
}

void AudioSource::stop() {
    if (channel_) channel_->stop();
    playing_.reset();
    emit("stop");
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (channel_) channel_->setVolume(volume);
    emit("volume");
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    // A clip of 1.5 s started at 10.0 counts as playing until game time reaches 11.5.
    return playingLoop_ || engine().time() < startedAt_ + playing_->length();
}

void AudioSource::onStart() {
    if (playOnStart) play();
}

void AudioSource::onDisable() {
    release();
}

void AudioSource::onDestroy() {
    release();
}

void AudioSource::describe(nlohmann::json& j) const {
    j["clip"] = clip ? nlohmann::json(clip->path()) : nlohmann::json(nullptr);
    j["playing"] = isPlaying();
}

// A sound cut off by disabling is traced as a stop, so the trace shows what was audible.
void AudioSource::release() {
    // Checked before playing_ is reset, since isPlaying() depends on it; a clip that already ran
    // out adds no stop here.
    if (isPlaying()) emit("stop");
    playing_.reset();
    channel_.reset();
}

void AudioSource::emit(const char* action) const {
    Trace& trace = engine().trace();
    if (!trace.enabled()) return;
    trace.emit("audio", {{"source", object().path()},
                         {"clip", clip ? nlohmann::json(clip->path()) : nlohmann::json(nullptr)},
                         {"action", action},
                         {"volume", volume}});
}

}  // namespace tl
