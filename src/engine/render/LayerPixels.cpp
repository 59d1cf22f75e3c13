// The pixel arithmetic of a painted layer: colour and cover from two grounds, and pixels laid over.

#include "engine/render/LayerPixels.h"

#include <algorithm>
#include <cstddef>

namespace tl {

// Recovers a layer's colour and cover from two paintings of it, and lays such pixels over others,
// all as ARGB8888 with colour not multiplied by alpha. separate() rests on one fact: the less a
// layer covers, the more a white ground outshines a black one. layOver() takes pixels in that form
// and mixes them in whole numbers, rounding to nearest. Surfaces are stepped row by row through
// their pitch in bytes, which may exceed the width.
SurfacePtr separate(const SurfacePtr& overBlack, const SurfacePtr& overWhite) {
    if (!overBlack || !overWhite || overBlack->w != overWhite->w || overBlack->h != overWhite->h)
        return nullptr;
    SurfacePtr out = adoptSurface(
        SDL_CreateRGBSurfaceWithFormat(0, overBlack->w, overBlack->h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    for (int y = 0; y < out->h; ++y) {
        const auto* b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(overBlack->pixels) +
                                                        static_cast<ptrdiff_t>(y) * overBlack->pitch);
        const auto* w = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(overWhite->pixels) +
                                                        static_cast<ptrdiff_t>(y) * overWhite->pitch);
        auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                            static_cast<ptrdiff_t>(y) * out->pitch);
        for (int x = 0; x < out->w; ++x) {
            int cover = 0;
            int over[3];
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                over[c] = static_cast<int>((b[x] >> shift) & 0xff);
                // White minus black is what the layer lets through, 255 - alpha, so each channel
                // gives its own estimate of alpha.
                cover += 255 - (static_cast<int>((w[x] >> shift) & 0xff) - over[c]);
            }
            // Half-covering red reads 128,0,0 over black and 255,127,127 over white: cover is 384,
            // a is 128, and red comes back as (128 * 255 + 64) / 128 = 255.
            const int a = std::clamp((cover + 1) / 3, 0, 255);
            Uint32 px = 0;
            if (a > 0) {
                px = static_cast<Uint32>(a) << 24;
                for (int c = 0; c < 3; ++c)
                    px |= static_cast<Uint32>(std::clamp((over[c] * 255 + a / 2) / a, 0, 255))
                          << (16 - 8 * c);
            }
            o[x] = px;
        }
    }
    return out;
}

// Nothing is clipped here: all of `top` must lie inside the painting.
void layOver(Uint32* painting, int width, const SDL_Surface& top, int x0, int y0) {
    for (int y = 0; y < top.h; ++y) {
        const auto* t = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(top.pixels) +
                                                        static_cast<ptrdiff_t>(y) * top.pitch);
        Uint32* u = painting + static_cast<ptrdiff_t>(y0 + y) * width + x0;
        for (int x = 0; x < top.w; ++x) {
            const int at = static_cast<int>(t[x] >> 24);
            if (at == 0) continue;
            if (at == 255) {
                u[x] = t[x];
                continue;
            }
            const int au = static_cast<int>(u[x] >> 24);
            const int below = au * (255 - at);  // in 255ths of 255ths
            const int a = at * 255 + below;
            Uint32 px = static_cast<Uint32>((a + 127) / 255) << 24;
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                const int ct = static_cast<int>((t[x] >> shift) & 0xff),
                          cu = static_cast<int>((u[x] >> shift) & 0xff);
                // Each colour weighs by its share of the final cover: 255 at cover 128 over an
                // opaque 0 gives below 32385, a 65025 and v 128.
                const int v = a > 0 ? (ct * at * 255 + cu * below + a / 2) / a : 0;
                px |= static_cast<Uint32>(std::clamp(v, 0, 255)) << shift;
            }
            u[x] = px;
        }
    }
}

}  // namespace tl
