#include "engine/audio/MixerLibrary.h"

#include <memory>
#include <mutex>
#include <type_traits>

#include "engine/core/WorkerPool.h"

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
        all = all && fn;
    };
#define TL_MIXER_BIND(name) bind(lib->name, "Mix_" #name);
    TL_MIXER_FUNCTIONS(TL_MIXER_BIND)
#undef TL_MIXER_BIND
    return all ? std::move(lib) : nullptr;
}
#endif

// Opened once for the process, whichever engine's workers began it: a task left unrun by an
// engine that ended is run by the first get().
struct Opening {
    std::once_flag started, taken;
    Task<std::unique_ptr<MixerLibrary>> task;
    std::unique_ptr<MixerLibrary> library;
};

Opening& opening() {
    static Opening o;
    return o;
}

}  // namespace

void MixerLibrary::preload(WorkerPool& workers) {
    Opening& o = opening();
    std::call_once(o.started, [&] { o.task = workers.submit(JobPriority::Frame, &openMixer); });
}

const MixerLibrary* MixerLibrary::get() {
    Opening& o = opening();
    std::call_once(o.started, [&] { o.task = Task<std::unique_ptr<MixerLibrary>>::ofValue(openMixer()); });
    std::call_once(o.taken, [&] { o.library = o.task.take(); });
    return o.library.get();
}

}  // namespace tl
