#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioChannel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace tl {

class Engine;

// The engine's sound service: opens the device and decodes clips, each once per run.
//   engine.addService(AudioSystem::open(engine));
class AudioSystem {
  public:
    AudioSystem(Engine& engine, std::shared_ptr<AudioDevice> device);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // On the sound card, else the dummy driver, else silent (game logic works the same).
    static std::shared_ptr<AudioSystem> open(Engine& engine);
    // Never touches a device: clips keep their lengths and sources their timing.
    static std::shared_ptr<AudioSystem> openSilent(Engine& engine);

    bool audible() const { return device_->isOpen(); }
    const AudioDevice& device() const { return *device_; }

    // "audio/..." without extension; nullptr for an asset that is not there. Safe to call from a
    // loading thread.
    std::shared_ptr<const AudioClip> load(const std::string& assetPath);
    // A mixer channel of one's own; nullptr when silent.
    std::unique_ptr<AudioChannel> claimChannel();

  private:
    Engine& engine_;
    std::shared_ptr<AudioDevice> device_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace tl
