// Pictures turned and stretched on the processor, smoothed, for renderers that turn them slowly.

#include "engine/render/TurnedCopy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tl {

SurfacePtr turnedCopy(SDL_Surface* source, float stretchX, float degrees) {
    if (!source || source->w <= 0 || source->h <= 0 || !(stretchX > 0.0f)) return nullptr;
    SurfacePtr converted;
    SDL_Surface* src = source;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted = adoptSurface(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted) return nullptr;
        src = converted.get();
    }
    // The source premultiplied (so a sample between a coloured pixel and a clear one does not
    // darken), with a clear pixel round it, so every sample reads four pixels that exist.
    const int bw = src->w + 2, bh = src->h + 2;
    std::vector<Uint32> pm(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
    if (SDL_LockSurface(src) != 0) return nullptr;
    for (int y = 0; y < src->h; ++y) {
        const auto* row = static_cast<const Uint8*>(src->pixels) + static_cast<ptrdiff_t>(y) * src->pitch;
        for (int x = 0; x < src->w; ++x) {
            Uint32 px = 0;
            SDL_memcpy(&px, row + static_cast<ptrdiff_t>(x) * 4, 4);
            const Uint32 a = px >> 24;
            const auto mul = [a](Uint32 v) { return (v * a + 127) / 255; };
            pm[static_cast<size_t>(y + 1) * static_cast<size_t>(bw) + static_cast<size_t>(x + 1)] =
                a << 24 | mul((px >> 16) & 0xFF) << 16 | mul((px >> 8) & 0xFF) << 8 | mul(px & 0xFF);
        }
    }
    SDL_UnlockSurface(src);
    const float rad = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(rad), s = std::sin(rad);
    const float sw = static_cast<float>(src->w) * stretchX, sh = static_cast<float>(src->h);
    // The turned rectangle's box (a rounding error short of a whole pixel is none), and a clear
    // pixel round it for the smoothed edges.
    const int w = static_cast<int>(std::ceil(std::fabs(sw * c) + std::fabs(sh * s) - 0.01f)) + 2;
    const int h = static_cast<int>(std::ceil(std::fabs(sw * s) + std::fabs(sh * c) - 0.01f)) + 2;
    SurfacePtr out = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    // Back from straight alpha: 255 / a in 16.16.
    static const auto kUnmultiply = [] {
        std::array<Uint32, 256> t{};
        for (Uint32 a = 1; a < 256; ++a) t[a] = (255u << 16) / a;
        return t;
    }();
    // Turned clockwise on screen (y down), as SDL turns: each pixel's centre turned back gives its
    // point in the source (in 16.16, stepping along the row).
    constexpr float kOne = 65536.0f;
    const auto fixed = [](float v) { return static_cast<int32_t>(std::lround(v * kOne)); };
    const int32_t duX = fixed(c / stretchX), dvX = fixed(-s);
    const Uint32 kRb = 0x00FF00FF;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                              static_cast<ptrdiff_t>(y) * out->pitch);
        const float dx = 0.5f - static_cast<float>(w) / 2;
        const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(h) / 2;
        // + 0.5: the clear pixel round the source, less half a pixel to sample between centres.
        int32_t u = fixed((dx * c + dy * s) / stretchX + static_cast<float>(src->w) / 2 + 0.5f);
        int32_t v = fixed(-dx * s + dy * c + static_cast<float>(src->h) / 2 + 0.5f);
        for (int x = 0; x < w; ++x, u += duX, v += dvX) {
            const int32_t iu = u >> 16, iv = v >> 16;
            if (iu < 0 || iv < 0 || iu >= bw - 1 || iv >= bh - 1) {
                row[x] = 0;
                continue;
            }
            const Uint32 fx = (static_cast<Uint32>(u) >> 8) & 0xFF, fy = (static_cast<Uint32>(v) >> 8) & 0xFF;
            const Uint32* p =
                &pm[static_cast<size_t>(iv) * static_cast<size_t>(bw) + static_cast<size_t>(iu)];
            // Two channels at a time: red and blue, then alpha and green.
            const auto lerp = [](Uint32 a, Uint32 b, Uint32 f) {
                const Uint32 rb = ((a & kRb) * (256 - f) + (b & kRb) * f) >> 8 & kRb;
                const Uint32 ag = (((a >> 8) & kRb) * (256 - f) + ((b >> 8) & kRb) * f) & ~kRb;
                return rb | ag;
            };
            const Uint32 m = lerp(lerp(p[0], p[1], fx), lerp(p[bw], p[bw + 1], fx), fy);
            const Uint32 a = m >> 24;
            if (a == 0) {
                row[x] = 0;
                continue;
            }
            const Uint32 k = kUnmultiply[a];
            const auto un = [k](Uint32 v) { return std::min<Uint32>(255, (v * k + 0x8000) >> 16); };
            row[x] = a << 24 | un((m >> 16) & 0xFF) << 16 | un((m >> 8) & 0xFF) << 8 | un(m & 0xFF);
        }
    }
    return out;
}

}  // namespace tl
