/*
 * Makes small pictures from a size and a seed, as surfaces or as encoded PNG or JPEG bytes, and
 * reads a red value back. Both encoders start from patternSurface(), and failures are thrown with
 * the library's message.
 */
#include "support/ImageFixtures.h"

#include <SDL2/SDL_image.h>

#include <stdexcept>

#include "engine/base/Files.h"
#include "engine/render/ImageCodec.h"
#include "support/TempDir.h"

namespace tl::test {

SurfacePtr patternSurface(int width, int height, int seed) {
    SurfacePtr s = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) throw std::runtime_error(SDL_GetError());
    for (int y = 0; y < height; ++y) {
        // Rows are found by pitch, since a surface may pad them.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < width; ++x) {
            // The cast wraps: x = 40 with seed 0 gives 280, stored as 24.
            row[x * 4 + 0] = static_cast<Uint8>(x * 7 + seed);
            row[x * 4 + 1] = static_cast<Uint8>(y * 5 + seed);
            row[x * 4 + 2] = static_cast<Uint8>(seed);
            row[x * 4 + 3] = 255;
        }
    }
    return s;
}

std::string pngBytes(int width, int height, int seed) {
    std::string error;
    auto png = ImageCodec::encodePng(*patternSurface(width, height, seed), &error);
    if (!png) throw std::runtime_error(error);
    return *png;
}

std::string jpegBytes(int width, int height, int seed) {
    // SDL_image writes JPEG only to a file.
    TempDir dir;
    const auto file = dir.path() / "picture.jpg";
    if (IMG_SaveJPG(patternSurface(width, height, seed).get(), file.c_str(), 90) != 0)
        throw std::runtime_error(IMG_GetError());
    // Read before `dir` goes out of scope and takes the file with it. JPEG is lossy, so decoded
    // pixels only come near the pattern.
    auto bytes = readWholeFile(file);
    if (!bytes) throw std::runtime_error("cannot read back " + file.string());
    return *bytes;
}

int redAt(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const Uint8*>(surface.pixels) + y * surface.pitch;
    // Takes the pixel's first byte, which is red in RGBA32 as patternSurface() makes it.
    return row[x * surface.format->BytesPerPixel];
}

}  // namespace tl::test
