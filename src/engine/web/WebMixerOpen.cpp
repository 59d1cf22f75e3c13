// SDL_mixer in the browser (engine/audio/MixerLibrary.h): linked into the page.
#include "engine/audio/MixerLibrary.h"

namespace tl {

std::unique_ptr<MixerLibrary> openMixer() {
    auto lib = std::make_unique<MixerLibrary>();
#define TL_MIXER_DIRECT(name) lib->name = &Mix_##name;
    TL_MIXER_FUNCTIONS(TL_MIXER_DIRECT)
#undef TL_MIXER_DIRECT
    return lib;
}

}  // namespace tl
