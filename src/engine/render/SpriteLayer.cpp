#include "engine/render/SpriteLayer.h"
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

namespace {

// The hidden-picture test works on cells of the reference screen.
constexpr int kCell = 8;
constexpr int kCellsAcross = (kRefWidth + kCell - 1) / kCell;
constexpr int kCellsDown = (kRefHeight + kCell - 1) / kCell;
// Reference pixels kept clear of an opaque part's edge, and added around a picture's reach: more
// than the snapping to output pixels and the filtering at an edge can move.
constexpr float kMargin = 3.0f;

// The largest rectangle of fully opaque pixels, as [x0, x1) × [y0, y1); empty when there is none.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PixelRect largestOpaqueRect(SDL_Surface* s) {
    PixelRect best;
    if (!s || s->w <= 0 || s->h <= 0 || !s->format->Amask) return best;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return best;
    const int bpp = s->format->BytesPerPixel;
    std::vector<int> height(static_cast<size_t>(s->w), 0);
    std::vector<int> stack;
    long bestArea = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint32 px = 0;
            SDL_memcpy(&px, row + static_cast<ptrdiff_t>(x) * bpp, static_cast<size_t>(std::min(bpp, 4)));
            const bool opaque = (px & s->format->Amask) == s->format->Amask;
            height[static_cast<size_t>(x)] = opaque ? height[static_cast<size_t>(x)] + 1 : 0;
        }
        // The largest rectangle under this row's histogram of opaque runs.
        stack.clear();
        for (int x = 0; x <= s->w; ++x) {
            const int hx = x < s->w ? height[static_cast<size_t>(x)] : 0;
            while (!stack.empty() && height[static_cast<size_t>(stack.back())] >= hx) {
                const int h = height[static_cast<size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long area = static_cast<long>(h) * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    best = {left, y - h + 1, x, y + 1};
                }
            }
            stack.push_back(x);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return best;
}

}  // namespace

SpriteLayer::SpriteLayer(const SpriteLayer& other)
    : ComponentOf<SpriteLayer>(other),
      Drawable(other),
      order(other.order),
      base(other.base),
      pictures_(other.pictures_) {}

void SpriteLayer::add(SpriteRef sprite, const WorldRect& rect) {
    pictures_.push_back({std::move(sprite), rect});
    dirty_ = true;
}

std::optional<WorldRect> SpriteLayer::worldRect() const {
    return WorldRect{-kHalfWidth, -kHalfHeight, kHalfWidth, kHalfHeight};
}

const SpriteLayer::Solid& SpriteLayer::solidPart(RenderContext& ctx, const SpriteRef& sprite, float w,
                                                 float h) {
    // The pixels the picture is drawn with at this size.
    ctx.texture(sprite, w, h);
    const SurfacePtr pixels = sprite->pixels();
    auto it = solid_.find(sprite.get());
    if (it != solid_.end() && it->second.pixels == pixels) return it->second;
    Solid s;
    s.pixels = pixels;
    if (pixels && pixels->w > 0 && pixels->h > 0) {
        const PixelRect r = largestOpaqueRect(pixels.get());
        const auto fw = static_cast<float>(pixels->w), fh = static_cast<float>(pixels->h);
        s.left = static_cast<float>(r.x0) / fw;
        s.right = static_cast<float>(r.x1) / fw;
        s.top = static_cast<float>(r.y0) / fh;
        s.bottom = static_cast<float>(r.y1) / fh;
    }
    return solid_.insert_or_assign(sprite.get(), std::move(s)).first->second;
}

std::vector<size_t> SpriteLayer::visiblePictures(RenderContext& ctx) {
    // From the newest down: a picture whose every cell is already under the opaque parts of newer
    // ones would be painted over completely, so it is left out.
    std::vector<uint8_t> covered(static_cast<size_t>(kCellsAcross) * kCellsDown, 0);
    std::vector<size_t> keep;
    const auto cells = [](float from, float to, int limit) {
        const int a = std::max(0, static_cast<int>(std::floor(from / kCell)));
        const int b = std::min(limit - 1, static_cast<int>(std::ceil(to / kCell)) - 1);
        return std::pair{a, b};
    };
    for (size_t k = pictures_.size(); k-- > 0;) {
        const Picture& p = pictures_[k];
        if (!p.sprite) continue;
        const SDL_FRect d = RenderContext::toScreen(p.rect);
        if (d.w <= 0 || d.h <= 0) continue;
        const auto [x0, x1] = cells(d.x - kMargin, d.x + d.w + kMargin, kCellsAcross);
        const auto [y0, y1] = cells(d.y - kMargin, d.y + d.h + kMargin, kCellsDown);
        bool shows = false;
        for (int y = y0; y <= y1 && !shows; ++y)
            for (int x = x0; x <= x1 && !shows; ++x)
                shows = !covered[static_cast<size_t>(y) * kCellsAcross + static_cast<size_t>(x)];
        if (!shows) continue;
        keep.push_back(k);
        const Solid& s = solidPart(ctx, p.sprite, d.w, d.h);
        // The cells wholly inside the opaque part.
        const float left = d.x + s.left * d.w + kMargin, right = d.x + s.right * d.w - kMargin;
        const float top = d.y + s.top * d.h + kMargin, bottom = d.y + s.bottom * d.h - kMargin;
        if (right <= left || bottom <= top) continue;
        const int cx0 = std::max(0, static_cast<int>(std::ceil(left / kCell)));
        const int cx1 = std::min(kCellsAcross, static_cast<int>(std::floor(right / kCell)));
        const int cy0 = std::max(0, static_cast<int>(std::ceil(top / kCell)));
        const int cy1 = std::min(kCellsDown, static_cast<int>(std::floor(bottom / kCell)));
        for (int y = cy0; y < cy1; ++y)
            std::fill_n(covered.begin() + static_cast<ptrdiff_t>(y) * kCellsAcross + cx0,
                        std::max(0, cx1 - cx0), 1);
    }
    std::reverse(keep.begin(), keep.end());
    return keep;
}

void SpriteLayer::paint(RenderContext& ctx) {
    auto T0 = SDL_GetPerformanceCounter();
    const std::vector<size_t> visible = visiblePictures(ctx);
    auto T1 = SDL_GetPerformanceCounter();
    used_.clear();
    const bool ok = ctx.bake(baked_, [&] {
        if (base) base->draw(ctx);
        for (size_t k : visible) {
            const Picture& p = pictures_[k];
            ctx.drawSprite(p.sprite, p.rect, {255, 255, 255, 255});
        }
    });
    // The pixels each picture was painted with: sharper ones arriving later mean a new painting.
    if (base && base->sprite) used_.push_back({base->sprite, base->sprite->pixels()});
    for (size_t k : visible) {
        const SpriteRef& s = pictures_[k].sprite;
        if (std::none_of(used_.begin(), used_.end(), [&](const auto& u) { return u.first == s; }))
            used_.push_back({s, s->pixels()});
    }
    painted_ = ok ? visible.size() : 0;
    auto T2 = SDL_GetPerformanceCounter();
    SDL_Log("DBG layer %zu of %zu: cull %.1f ms bake %.1f ms", visible.size(), pictures_.size(), (T1-T0)*1000.0/SDL_GetPerformanceFrequency(), (T2-T1)*1000.0/SDL_GetPerformanceFrequency());
    dirty_ = !ok;
    generation_ = ctx.bakedGeneration();
    bakedSize_ = ctx.outputPixels();
}

void SpriteLayer::draw(RenderContext& ctx) {
    bool stale =
        dirty_ || !baked_ || generation_ != ctx.bakedGeneration() || bakedSize_ != ctx.outputPixels();
    for (size_t i = 0; i < used_.size() && !stale; ++i) stale = used_[i].first->pixels() != used_[i].second;
    if (stale) paint(ctx);
    ctx.drawBaked(baked_.get());
}

}  // namespace tl
