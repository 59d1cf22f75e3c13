#pragma once

#include <SDL2/SDL_surface.h>

#include <string>

#include "engine/render/Sprite.h"

namespace tl::test {

// An RGBA picture whose pixel (x, y) is (x * 7 + seed, y * 5 + seed, seed, 255) mod 256, so
// two pictures of one size still differ by their seed.
SurfacePtr patternSurface(int width, int height, int seed = 0);
std::string pngBytes(int width, int height, int seed = 0);
std::string jpegBytes(int width, int height, int seed = 0);
// The red channel of pixel (x, y).
int redAt(const SDL_Surface& surface, int x, int y);

}  // namespace tl::test
