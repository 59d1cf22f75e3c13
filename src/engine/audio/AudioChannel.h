#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tl {

class AudioClip;
class AudioDevice;

// Smooths the step a sound cut short leaves in the output. A cut (halting a channel, or starting
// a clip on a channel that was still playing) happens between two mixer buffers; the difference
// between the last sample before it and the first after it is added back and decays within a few
// milliseconds, so the step becomes a short slope instead of a click.
class Declicker {
  public:
    Declicker(int frequency, int channels) { configure(frequency, channels); }
    void configure(int frequency, int channels);
    // Called on the main thread right after the cut; the next buffer smooths it.
    void cut() { cut_.store(true, std::memory_order_release); }
    // Runs on the audio thread over interleaved frames.
    void process(int16_t* samples, size_t count);
    void process(float* samples, size_t count);

  private:
    template <class T>
    void run(T* samples, size_t count, float full);

    std::atomic<bool> cut_{false};
    int channels_ = 2;
    float decay_ = 0.99f;
    std::vector<float> last_, offset_;
};

// One claimed mixer channel; halted and given back to the device when destroyed. Cutting a clip
// short is smoothed by the device's declicker.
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
    // Halts what the channel plays; true when something was still sounding.
    bool halt();
    void smoothCut();

    std::shared_ptr<AudioDevice> device_;
    int id_;
    bool streaming_ = false;  // playing the mixer's music stream rather than the channel
};

}  // namespace tl
