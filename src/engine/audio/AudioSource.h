#pragma once

#include <memory>

#include "engine/audio/AudioChannel.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace tl {

// Plays one clip at a time on a mixer channel of its own. Whether it is playing is judged by
// game time, not by the sound card, so headless runs behave exactly like audible ones.
class AudioSource : public ComponentOf<AudioSource> {
  public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnStart = false;

    AudioSource() = default;
    explicit AudioSource(std::shared_ptr<const AudioClip> c) : clip(std::move(c)) {}
    // Copies the settings; a copy owns no channel and plays nothing yet.
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    // Starts the clip from its beginning, replacing what was playing; without a clip it stops.
    void play();
    void stop();
    void setVolume(float v);
    // Takes effect at the next play().
    void setClip(std::shared_ptr<const AudioClip> c) { clip = std::move(c); }
    // From play() until game time passes the clip's length; a loop plays until stop().
    bool isPlaying() const;
    // The mixer channel, or -1 before the first play or when silent.
    int channel() const { return channel_ ? channel_->id() : -1; }

    void onStart() override;
    void onDisable() override;
    void onDestroy() override;
    void describe(nlohmann::json& j) const override;

  private:
    void emit(const char* action) const;
    void release();

    std::unique_ptr<AudioChannel> channel_;
    std::shared_ptr<const AudioClip> playing_;
    bool playingLoop_ = false;
    double startedAt_ = 0.0;
};

}  // namespace tl
