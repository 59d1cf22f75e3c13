// Pictures turned and stretched on the processor, smoothed, for renderers that turn them slowly.

#pragma once

#include "engine/render/Sprite.h"

namespace tl {

// The picture (any 32-bit format) stretched across by `stretchX`, then turned clockwise on screen
// by `degrees`, smoothed: ARGB8888 the size of the turned box and a clear pixel round it.
SurfacePtr turnedCopy(SDL_Surface* source, float stretchX, float degrees);

}  // namespace tl
