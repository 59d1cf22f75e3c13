#include "engine/audio/AudioSystem.h"

#include <SDL2/SDL_error.h>

#include "engine/core/Engine.h"

namespace tl {

AudioSystem::AudioSystem(Engine& engine, std::shared_ptr<AudioDevice> device)
    : engine_(engine), device_(std::move(device)) {}

std::shared_ptr<AudioSystem> AudioSystem::open(Engine& engine) {
    return std::make_shared<AudioSystem>(
        engine, AudioDevice::acquire([&engine](std::string_view s) { engine.warn(s); }));
}

std::shared_ptr<AudioSystem> AudioSystem::openSilent(Engine& engine) {
    return std::make_shared<AudioSystem>(engine, std::make_shared<AudioDevice>());
}

std::shared_ptr<const AudioClip> AudioSystem::load(const std::string& assetPath) {
    std::lock_guard lock(mutex_);
    if (auto it = clips_.find(assetPath); it != clips_.end()) return it->second;
    const auto file = engine_.assets().find(assetPath, {".wav", ".ogg"});
    if (!file) return nullptr;
    auto clip = AudioClip::decode(assetPath, *file, device_);
    // A file that does not decode is remembered too, so it is reported only once.
    if (!clip) engine_.warn("Could not decode " + file->string() + ": " + SDL_GetError());
    clips_.emplace(assetPath, clip);
    return clip;
}

std::unique_ptr<AudioChannel> AudioSystem::claimChannel() {
    const int id = device_->claimChannel();
    if (id < 0) return nullptr;
    return std::make_unique<AudioChannel>(device_, id);
}

}  // namespace tl
