/*
 * Start and each frame share one check, which compares the renderer's orientation with the
 * picture's active state, so setActive is called only when the two differ.
 */
#include "app/shell/RotateHint.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace tl {

void RotateHint::onStart() {
    follow();
}

void RotateHint::onFrame() {
    follow();
}

void RotateHint::follow() {
    const Renderer* screen = engine().service<Renderer>();
    const bool upright = screen && screen->portrait();
    if (upright && !picture && makePicture) picture = &makePicture();
    if (picture && picture->activeSelf() != upright) picture->setActive(upright);
}

}  // namespace tl
