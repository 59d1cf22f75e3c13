#include "engine/platform/SdlRuntime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace tl {

void SdlRuntime::chooseHeadlessDrivers() {
    // Not overwritten: a test or a person may name other drivers on purpose.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
}

SdlRuntime::SdlRuntime(Display display) {
    if (display == Display::Headless) chooseHeadlessDrivers();
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        error_ = SDL_GetError();
        SDL_Quit();
        return;
    }
    // SDL works out the CPU's features on first use and is not thread-safe doing it: a reader on
    // another thread may see none at all. Picture decoding on worker threads could then race the
    // first audio conversion on this one, which finds no converter without SSE2 and fails to
    // decode the clip ("No conversion from source format to float available"). Once here, before
    // any thread starts, it is settled.
    SDL_HasSSE2();
    // Fonts and pictures degrade on their own when these fail (no text, no PNG), so they do not
    // stop the run.
    TTF_Init();
    IMG_Init(IMG_INIT_PNG);
    ok_ = true;
}

SdlRuntime::~SdlRuntime() {
    if (ok_) {
        IMG_Quit();
        TTF_Quit();
    }
    SDL_Quit();
}

}  // namespace tl
