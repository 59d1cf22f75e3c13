#pragma once

#include <SDL2/SDL_mixer.h>

#include <memory>

namespace tl {

class WorkerPool;

// SDL_mixer's functions as the engine uses them. On the desktop the library is opened (dlopen),
// not linked: bound at start, it and the codec libraries it brings (FluidSynth with GLib and
// JACK, modplug, Opus, FLAC, mpg123, ...) cost every start milliseconds of loading and symbol
// lookups before the first frame. `preload()` opens it on a worker as the process starts, so
// that cost runs beside the start's other work; `get()` waits for it (or opens it, if no worker
// has begun).
struct MixerLibrary {
// clang-format off
#define TL_MIXER_FUNCTIONS(X) \
    X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels) \
    X(LoadWAV_RW) X(FreeChunk) X(LoadMUS) X(FreeMusic) X(MusicDuration) \
    X(PlayChannelTimed) X(HaltChannel) X(Playing) X(Volume) X(GetChunk) X(RegisterEffect) \
    X(PlayMusic) X(HaltMusic) X(VolumeMusic) X(PlayingMusic)
    // clang-format on
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is the member's name
#define TL_MIXER_POINTER(name) decltype(&Mix_##name) name = nullptr;
    TL_MIXER_FUNCTIONS(TL_MIXER_POINTER)
#undef TL_MIXER_POINTER

    // Starts opening the library on `workers` (once; later calls do nothing).
    static void preload(WorkerPool& workers);
    // The library, opened now if preload() was not called; nullptr where it cannot be opened
    // (the game then runs silent). Thread-safe.
    static const MixerLibrary* get();
};

// Binds the functions, on the calling thread; nullptr where the library cannot be opened. Each
// platform binds them its own way: from the shared library (engine/platform/MixerOpen.cpp), or
// linked into the page (engine/web/WebMixerOpen.cpp). MixerLibrary calls it once.
std::unique_ptr<MixerLibrary> openMixer();

// The opened library, for code that runs only once the mixer is open (a device opened, a clip
// decoded, a channel claimed).
inline const MixerLibrary& mixer() {
    return *MixerLibrary::get();
}

}  // namespace tl
