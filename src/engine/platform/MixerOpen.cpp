// SDL_mixer on the desktop (engine/audio/MixerLibrary.h): opened from its shared library, not
// linked, so its codecs' libraries load beside the start instead of before it.
#include <dlfcn.h>

#include <type_traits>

#include "engine/audio/MixerLibrary.h"

namespace tl {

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

}  // namespace tl
