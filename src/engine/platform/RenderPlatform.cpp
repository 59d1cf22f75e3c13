// What the desktop tells the renderer and the picture cache about itself.

#include "engine/render/RenderPlatform.h"

namespace tl {

bool canvasKeepsPixels() {
    return false;  // a window's GL back buffer is lost at each present
}

int motionStepPixels() {
    return 1;
}

bool keepsPictureFiles() {
    return true;
}

float firstFrameDensity() {
    return 1.0f;
}

}  // namespace tl
