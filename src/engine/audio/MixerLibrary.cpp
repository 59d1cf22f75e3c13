/*
 * Opens SDL_mixer at most once per process and hands out its table of function pointers. The first
 * of preload() and get() to run launches openMixer through a shared future; get() then waits on
 * that future, so a failed open gives null to later callers too.
 */
#include "engine/audio/MixerLibrary.h"

#include <future>
#include <mutex>
#include <type_traits>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace tl {

namespace {

#ifdef __EMSCRIPTEN__
// The browser build links SDL_mixer into the page.
std::unique_ptr<MixerLibrary> openMixer() {
    auto lib = std::make_unique<MixerLibrary>();
#define TL_MIXER_DIRECT(name) lib->name = &Mix_##name;
    TL_MIXER_FUNCTIONS(TL_MIXER_DIRECT)
#undef TL_MIXER_DIRECT
    return lib;
}
#else
std::unique_ptr<MixerLibrary> openMixer() {
    // Never closed: its device and decoders live as long as the process.
    void* handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto lib = std::make_unique<MixerLibrary>();
    bool all = true;
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        // One missing symbol makes the whole open fail, so callers never receive a table with null
        // entries.
        all = all && fn;
    };
#define TL_MIXER_BIND(name) bind(lib->name, "Mix_" #name);
    TL_MIXER_FUNCTIONS(TL_MIXER_BIND)
#undef TL_MIXER_BIND
    return all ? std::move(lib) : nullptr;
}
#endif

struct Opening {
    std::once_flag started;
    std::shared_future<std::unique_ptr<MixerLibrary>> library;
};

Opening& opening() {
    static Opening o;
    return o;
}

void start(std::launch how) {
    Opening& o = opening();
    // The first caller fixes the launch policy: after preload() on the desktop, the deferred
    // request from get() changes nothing and get() only waits for the thread.
    std::call_once(o.started, [&] { o.library = std::async(how, openMixer).share(); });
}

}  // namespace

void MixerLibrary::preload() {
#ifdef __EMSCRIPTEN__
    start(std::launch::deferred);  // one thread: opened when first asked for
#else
    start(std::launch::async);
#endif
}

const MixerLibrary* MixerLibrary::get() {
    start(std::launch::deferred);
    return opening().library.get().get();
}

}  // namespace tl
