#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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
    // The same without the decode on this thread: a clip not decoded yet is decoded on the
    // engine's worker while the frames go on (a voice asked for in a tap's frame), and load()
    // then waits for that decode rather than making its own. At once where there is no device to
    // decode for, or no other thread (the browser). Main thread only.
    std::shared_future<std::shared_ptr<const AudioClip>> loadSoon(const std::string& assetPath);
    // A mixer channel of one's own; nullptr when silent.
    std::unique_ptr<AudioChannel> claimChannel();

  private:
    using ClipPtr = std::shared_ptr<const AudioClip>;
    // Shared with decodes under way on the worker, which may outlive this service.
    struct Clips {
        std::mutex mutex;
        std::unordered_map<std::string, ClipPtr> decoded;
        std::unordered_map<std::string, std::shared_future<ClipPtr>> decoding;
        std::vector<std::string> failures;  // logged by the main thread, which owns the log
    };
    void reportFailures();

    Engine& engine_;
    std::shared_ptr<AudioDevice> device_;
    std::shared_ptr<Clips> clips_ = std::make_shared<Clips>();
};

}  // namespace tl
