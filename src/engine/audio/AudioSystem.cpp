#include "engine/audio/AudioSystem.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_thread.h>

#include "engine/base/Threads.h"
#include "engine/core/Engine.h"

namespace tl {

namespace {
// The clip, or nullptr with what went wrong in `failure`.
std::shared_ptr<const AudioClip> decode(const std::string& assetPath, const std::filesystem::path& file,
                                        const std::shared_ptr<AudioDevice>& device, std::string& failure) {
    auto clip = AudioClip::decode(assetPath, file, device);
    // The error text belongs to the thread that decoded, so it is copied here, before that thread
    // moves on.
    if (!clip) failure = "Could not decode " + file.string() + ": " + SDL_GetError();
    return clip;
}
}  // namespace

AudioSystem::AudioSystem(Engine& engine, std::shared_ptr<AudioDevice> device)
    : engine_(engine), device_(std::move(device)) {}

std::shared_ptr<AudioSystem> AudioSystem::open(Engine& engine) {
    return std::make_shared<AudioSystem>(
        engine, AudioDevice::acquire([&engine](std::string_view s) { engine.warn(s); }));
}

std::shared_ptr<AudioSystem> AudioSystem::openSilent(Engine& engine) {
    return std::make_shared<AudioSystem>(engine, std::make_shared<AudioDevice>());
}

std::shared_ptr<const AudioClip> AudioSystem::load(const std::string& asked) {
    // Under a language's folder the clip is that folder's own, cached and traced by its real path.
    const std::string assetPath = engine_.assets().resolve(asked);
    std::shared_future<ClipPtr> underWay;
    {
        std::lock_guard lock(clips_->mutex);
        if (auto it = clips_->decoded.find(assetPath); it != clips_->decoded.end()) return it->second;
        if (auto it = clips_->decoding.find(assetPath); it != clips_->decoding.end()) underWay = it->second;
    }
    if (underWay.valid()) return underWay.get();
    std::lock_guard lock(clips_->mutex);
    if (auto it = clips_->decoded.find(assetPath); it != clips_->decoded.end()) return it->second;
    const auto file = engine_.assets().find(assetPath, {".wav", ".ogg"});
    if (!file) return nullptr;
    std::string failure;
    auto clip = decode(assetPath, *file, device_, failure);
    // A file that does not decode is remembered too, so it is reported only once.
    if (!clip) engine_.warn(failure);
    clips_->decoded.emplace(assetPath, clip);
    return clip;
}

std::shared_future<std::shared_ptr<const AudioClip>> AudioSystem::loadSoon(const std::string& asked) {
    reportFailures();
    const std::string assetPath = engine_.assets().resolve(asked);
    const auto now = [](ClipPtr clip) {
        std::promise<ClipPtr> done;
        done.set_value(std::move(clip));
        return done.get_future().share();
    };
    // Without a device a clip is only timed, which costs next to nothing. A run that waits for its
    // background loads (headless) decodes here too, so a script hears the phrase in the frame of
    // the answer on any machine, not whenever the worker gets to it; so does a process of one
    // thread, where the worker would run at once anyway.
    if (!backgroundThreads() || !device_->isOpen() || engine_.options().waitForBackgroundLoads)
        return now(load(assetPath));
    std::lock_guard lock(clips_->mutex);
    if (auto it = clips_->decoded.find(assetPath); it != clips_->decoded.end()) return now(it->second);
    if (auto it = clips_->decoding.find(assetPath); it != clips_->decoding.end()) return it->second;
    const auto file = engine_.assets().find(assetPath, {".wav", ".ogg"});
    if (!file) return now(nullptr);
    auto result = std::make_shared<std::promise<ClipPtr>>();
    auto future = result->get_future().share();
    clips_->decoding.emplace(assetPath, future);
    engine_.workers().post(
        JobPriority::Background,
        [](std::shared_ptr<Clips> clips, std::shared_ptr<AudioDevice> device, std::string assetPath,
           std::filesystem::path file, std::shared_ptr<std::promise<ClipPtr>> result) {
            std::string failure;
            auto clip = decode(assetPath, file, device, failure);
            // SDL keeps its error text per thread, and frees it only for threads it made itself.
            SDL_TLSCleanup();
            std::lock_guard lock(clips->mutex);
            if (!clip) clips->failures.push_back(std::move(failure));
            clips->decoded.emplace(assetPath, clip);
            clips->decoding.erase(assetPath);
            result->set_value(clip);
        },
        clips_, device_, assetPath, *file, result);
    return future;
}

void AudioSystem::reportFailures() {
    std::vector<std::string> failures;
    {
        std::lock_guard lock(clips_->mutex);
        // Swapped out under the lock and logged after it, so the worker is not held up by logging.
        failures.swap(clips_->failures);
    }
    for (const std::string& f : failures) engine_.warn(f);
}

std::unique_ptr<AudioChannel> AudioSystem::claimChannel() {
    const int id = device_->claimChannel();
    // A negative id means the device is closed or has no channel to give.
    if (id < 0) return nullptr;
    return std::make_unique<AudioChannel>(device_, id);
}

}  // namespace tl
