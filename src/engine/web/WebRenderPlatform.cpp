// What the browser tells the renderer and the picture cache about itself.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "engine/render/RenderPlatform.h"

namespace tl {

bool canvasKeepsPixels() {
    // A canvas whose WebGL context preserves its drawing buffer (tapalong-page.js asks for it).
    // clang-format off
    return EM_ASM_INT({
        const gl = typeof GLctx === 'undefined' ? null : GLctx;
        return gl && gl.getContextAttributes().preserveDrawingBuffer ? 1 : 0;
    }) != 0;
    // clang-format on
}

int motionStepPixels() {
    return static_cast<int>(std::floor(emscripten_get_device_pixel_ratio()));
}

bool keepsPictureFiles() {
    return false;
}

float firstFrameDensity() {
    // A quarter of the pixels to make before the first frame; they are made sharp right after,
    // a piece at a time, the ones on the screen first.
    return 0.5f;
}

}  // namespace tl
