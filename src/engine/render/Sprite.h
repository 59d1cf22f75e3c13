#pragma once

#include <SDL2/SDL_surface.h>

#include <memory>
#include <string>

namespace tl {

// A decoded picture. width/height are its size in reference pixels (108 per world unit); the
// surface may hold more pixels than that (SVGs are rasterised denser so they stay crisp when
// scaled up). Textures are made from the surface by each renderer, on the main thread.
struct Sprite {
    std::string name;
    std::shared_ptr<SDL_Surface> surface;
    int width = 0;
    int height = 0;
};
using SpriteRef = std::shared_ptr<const Sprite>;

using SurfacePtr = std::shared_ptr<SDL_Surface>;
inline SurfacePtr adoptSurface(SDL_Surface* s) {
    return s ? SurfacePtr(s, SDL_FreeSurface) : nullptr;
}

}  // namespace tl
