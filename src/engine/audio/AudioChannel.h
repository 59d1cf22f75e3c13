#pragma once

#include <memory>

namespace tl {

class AudioClip;
class AudioDevice;

// One claimed mixer channel; halted and given back to the device when destroyed.
class AudioChannel {
  public:
    AudioChannel(std::shared_ptr<AudioDevice> device, int id);
    ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    int id() const { return id_; }
    // Starts the clip from its beginning, cutting whatever the channel was playing.
    void play(const AudioClip& clip, bool loop, float volume);
    void stop();
    // 0..1, clamped.
    void setVolume(float volume);
    // What the mixer says, as opposed to game time.
    bool mixing() const;

  private:
    std::shared_ptr<AudioDevice> device_;
    int id_;
    bool streaming_ = false;  // playing the mixer's music stream rather than the channel
};

}  // namespace tl
