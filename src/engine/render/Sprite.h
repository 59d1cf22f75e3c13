// A picture as the renderer draws it: its size, and its pixels made for the size drawn.

#pragma once

#include <SDL2/SDL_surface.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tl {

using SurfacePtr = std::shared_ptr<SDL_Surface>;
inline SurfacePtr adoptSurface(SDL_Surface* s) {
    return s ? SurfacePtr(s, SDL_FreeSurface) : nullptr;
}

// Makes a picture's pixels for the size it is drawn at (the sprite cache's pictures). Main
// thread only.
class PixelSource {
  public:
    virtual ~PixelSource() = default;
    // Pixels for drawing at about outW × outH output pixels; 0 × 0 takes what there is (the
    // default size if nothing was made yet). Never fewer than an earlier call needed, so a
    // picture drawn at two sizes stays sharp at the larger. Null when the picture cannot be made.
    virtual SurfacePtr pixels(int outW, int outH) = 0;
    // Pixels kept on disk, not read yet, start being read off the main thread for a draw soon
    // (the next pixels() takes them); nothing otherwise.
    virtual void readAhead() {}
};

// A picture. width/height are its size in reference pixels (108 per world unit). Its pixels may
// be more or fewer than that: SVGs are rasterised for the size they are drawn at, and the cache's
// pictures may make them only when something draws or reads them. Textures are made from the
// pixels by each renderer, on the main thread.
struct Sprite {
    std::string name;
    SurfacePtr surface;  // pixels made up front (text, glyphs); empty when `source` makes them
    int width = 0;
    int height = 0;
    std::shared_ptr<PixelSource> source = nullptr;
    // A hash of what the pictures are made from (0: unknown), for what keeps drawings made with it.
    uint64_t content = 0;

    SurfacePtr pixels(int outW = 0, int outH = 0) const {
        return source ? source->pixels(outW, outH) : surface;
    }
    void readAhead() const {
        if (source) source->readAhead();
    }
};
using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace tl
