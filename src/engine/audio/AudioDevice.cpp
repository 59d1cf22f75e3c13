#include "engine/audio/AudioDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "engine/audio/MixerLibrary.h"

namespace tl {

namespace {
constexpr int kChunkSize = 1024;
constexpr int kDummyChunkSize = 256;
constexpr int kStereo = 2;
}  // namespace

AudioDevice::~AudioDevice() {
    close();
}

std::shared_ptr<AudioDevice> AudioDevice::acquire(const Logger& log,
                                                  const std::filesystem::path& soundCards) {
    static std::mutex mutex;
    static std::weak_ptr<AudioDevice> shared;
    std::lock_guard lock(mutex);
    if (auto device = shared.lock()) return device;
    auto device = std::make_shared<AudioDevice>();
    device->open(log, soundCards);
    shared = device;
    return device;
}

// Opens SDL audio and the mixer with whatever driver SDL picks; leaves nothing open on failure.
bool AudioDevice::start() {
    if (!MixerLibrary::get()) {
        SDL_SetError("SDL_mixer (libSDL2_mixer-2.0.so.0) cannot be opened");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdlAudio_ = true;
    mixInitFlags_ = mixer().Init(MIX_INIT_OGG);
    // The dummy driver sleeps a whole buffer between mixes and closing waits for that sleep:
    // a short buffer keeps the exit quick, and nobody hears its timing.
    const char* driver = SDL_GetCurrentAudioDriver();
    const int chunk = driver && std::string(driver) == "dummy" ? kDummyChunkSize : kChunkSize;
    for (const int frequency : {44100, 22050}) {
        if (mixer().OpenAudio(frequency, MIX_DEFAULT_FORMAT, kStereo, chunk) == 0) {
            mixerOpen_ = true;
            return true;
        }
    }
    const std::string why = SDL_GetError();
    close();
    SDL_SetError("%s", why.c_str());  // close() may have overwritten it
    return false;
}

void AudioDevice::open(const Logger& log, const std::filesystem::path& soundCards) {
    // Without a sound card only the sound servers (which may play elsewhere) and the dummy driver
    // are tried. ALSA would start, start its hotplug thread, fail to open a device, and stopping
    // it again to fall back waits for that thread: about 100 ms of every start. A driver named
    // in the environment is used as it is.
    const bool noCard = !SDL_getenv("SDL_AUDIODRIVER") && !hasSoundCard(soundCards);
    if (noCard) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire,dummy", SDL_HINT_DEFAULT);
    const bool started = start();
    if (noCard) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (started && noCard && driver && std::string(driver) == "dummy")
        log("No sound device (no sound card found): using the dummy audio driver");
    if (!started) {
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
    mixer().QuerySpec(&frequency, &sampleFormat, &channels);
    format_ = {frequency, sampleFormat, channels};
    claimed_.assign(static_cast<size_t>(std::max(mixer().AllocateChannels(-1), 0)), false);
}

void AudioDevice::close() {
    if (mixerOpen_) {
        mixer().HaltChannel(-1);
        mixer().CloseAudio();
        mixerOpen_ = false;
    }
    if (mixInitFlags_ != 0) {
        mixer().Quit();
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
        claimed_.resize(static_cast<size_t>(mixer().AllocateChannels(static_cast<int>(grown))), false);
        free = std::find(claimed_.begin(), claimed_.end(), false);
        if (free == claimed_.end()) return -1;
    }
    *free = true;
    const int channel = static_cast<int>(free - claimed_.begin());
    mixer().Volume(channel, MIX_MAX_VOLUME);  // a previous owner may have left it quiet
    return channel;
}

void AudioDevice::releaseChannel(int channel) {
    if (!mixerOpen_ || channel < 0 || static_cast<size_t>(channel) >= claimed_.size()) return;
    mixer().HaltChannel(channel);
    claimed_[static_cast<size_t>(channel)] = false;
}

int AudioDevice::channelsClaimed() const {
    return static_cast<int>(std::count(claimed_.begin(), claimed_.end(), true));
}

}  // namespace tl
