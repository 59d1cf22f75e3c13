#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tl {

// The process's one open SDL_mixer device and its channel pool. SDL_mixer is global state, so
// every engine in the process shares the same device; it closes when the last user lets go.
// A default-constructed device is closed: it plays nothing and hands out no channels.
class AudioDevice {
  public:
    using Logger = std::function<void(std::string_view)>;

    struct Format {
        int frequency = 0;
        uint16_t sampleFormat = 0;  // an SDL AUDIO_* value
        int channels = 0;
    };

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The shared device, opened on first use. Falls back to SDL's dummy driver when the sound
    // card cannot be opened, and to a closed device when even that fails; says so through log.
    // `soundCards` is where the system lists its sound cards (see hasSoundCard).
    static std::shared_ptr<AudioDevice> acquire(const Logger& log,
                                                const std::filesystem::path& soundCards = "/dev/snd");

    // False when the folder of the kernel's sound devices (Linux) shows no card that can play;
    // true when it does, or where that cannot be told. The platform's (engine/platform/SoundCards.cpp).
    static bool hasSoundCard(const std::filesystem::path& soundCards);

    bool isOpen() const { return mixerOpen_; }
    const Format& format() const { return format_; }

    // A free mixer channel, growing the mixer's count when all are taken; -1 when closed.
    int claimChannel();
    // Halts the channel and returns it to the pool.
    void releaseChannel(int channel);
    int channelsClaimed() const;

  private:
    void open(const Logger& log, const std::filesystem::path& soundCards);
    bool start();
    void close();

    bool sdlAudio_ = false;
    bool mixerOpen_ = false;
    int mixInitFlags_ = 0;
    Format format_;
    std::vector<bool> claimed_;
};

}  // namespace tl
