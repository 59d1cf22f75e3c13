#include "engine/audio/AudioDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace tl {

namespace {
constexpr int kChunkSize = 1024;
constexpr int kDummyChunkSize = 256;
constexpr int kStereo = 2;
}  // namespace

AudioDevice::~AudioDevice() {
    close();
}

std::shared_ptr<AudioDevice> AudioDevice::acquire(const Logger& log) {
    static std::mutex mutex;
    static std::weak_ptr<AudioDevice> shared;
    std::lock_guard lock(mutex);
    if (auto device = shared.lock()) return device;
    auto device = std::make_shared<AudioDevice>();
    device->open(log);
    shared = device;
    return device;
}

// Opens SDL audio and the mixer with whatever driver SDL picks; leaves nothing open on failure.
bool AudioDevice::start() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdlAudio_ = true;
    mixInitFlags_ = Mix_Init(MIX_INIT_OGG);
    // The dummy driver sleeps a whole buffer between mixes and closing waits for that sleep:
    // a short buffer keeps the exit quick, and nobody hears its timing.
    const char* driver = SDL_GetCurrentAudioDriver();
    const int chunk = driver && std::string(driver) == "dummy" ? kDummyChunkSize : kChunkSize;
    for (const int frequency : {44100, 22050}) {
        if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, kStereo, chunk) == 0) {
            mixerOpen_ = true;
            return true;
        }
    }
    const std::string why = SDL_GetError();
    close();
    SDL_SetError("%s", why.c_str());  // close() may have overwritten it
    return false;
}

void AudioDevice::open(const Logger& log) {
    if (!start()) {
        const std::string why = SDL_GetError();
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (start())
            log("No sound device (" + why + "): using the dummy audio driver");
        else
            log("No sound device (" + why + ") and no dummy driver (" + SDL_GetError() + "): running silent");
    }
    if (!mixerOpen_) return;
    int frequency = 0, channels = 0;
    Uint16 sampleFormat = 0;
    Mix_QuerySpec(&frequency, &sampleFormat, &channels);
    format_ = {frequency, sampleFormat, channels};
    claimed_.assign(static_cast<size_t>(std::max(Mix_AllocateChannels(-1), 0)), false);
}

void AudioDevice::close() {
    if (mixerOpen_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        mixerOpen_ = false;
    }
    if (mixInitFlags_ != 0) {
        Mix_Quit();
        mixInitFlags_ = 0;
    }
    if (sdlAudio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio_ = false;
    }
    claimed_.clear();
}

int AudioDevice::claimChannel() {
    if (!mixerOpen_) return -1;
    auto free = std::find(claimed_.begin(), claimed_.end(), false);
    if (free == claimed_.end()) {
        const size_t grown = std::max<size_t>(8, claimed_.size() * 2);
        claimed_.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(grown))), false);
        free = std::find(claimed_.begin(), claimed_.end(), false);
        if (free == claimed_.end()) return -1;
    }
    *free = true;
    const int channel = static_cast<int>(free - claimed_.begin());
    Mix_Volume(channel, MIX_MAX_VOLUME);  // a previous owner may have left it quiet
    return channel;
}

void AudioDevice::releaseChannel(int channel) {
    if (!mixerOpen_ || channel < 0 || static_cast<size_t>(channel) >= claimed_.size()) return;
    Mix_HaltChannel(channel);
    claimed_[static_cast<size_t>(channel)] = false;
}

int AudioDevice::channelsClaimed() const {
    return static_cast<int>(std::count(claimed_.begin(), claimed_.end(), true));
}

}  // namespace tl
