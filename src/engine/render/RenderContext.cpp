// Drawing a frame: the draw calls recorded, then played onto the renderer.

#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/SpriteCache.h"

namespace tl {

// Turns requests in world units into a list of calls in reference pixels, then plays that list
// onto SDL's renderer. The draw methods append to calls_ through record(), which snaps rectangles
// to the output grid. beginFrame() empties the list; either flush() plays it in order and ends in
// flushed(), which keeps it as lastCalls_ to compare the next frame with. Calls hold bare texture
// and surface pointers, so whatever they name has to stay alive until they are played. An upright,
// untinted sprite may be copied straight from its pixels; the rest go through textures.
RenderContext::RenderContext(SDL_Renderer* renderer, SpriteCache& sprites)
    : renderer_(renderer), sprites_(sprites) {
    sprites_.setReleaseListener([this] { releaseUnused(); });
}

RenderContext::~RenderContext() {
    // The listener captured `this`, and the cache is only referenced here, so it may outlive the
    // context: left in place, it would call into a destroyed object.
    sprites_.setReleaseListener({});
}

SDL_FRect RenderContext::toScreen(const WorldRect& rect) {
    const SDL_FPoint topLeft = worldToScreen({rect.left, rect.top, 0.0f});
    return {topLeft.x, topLeft.y, rect.width() * kPixelsPerUnit, rect.height() * kPixelsPerUnit};
}

void RenderContext::drawSprite(const SpriteRef& sprite, const WorldRect& rect, SDL_Color tint,
                               const DrawPose& pose, bool flipX, bool flipY) {
    if (tint.a == 0 || pose.scale == 0.0f) return;
    const SDL_FPoint c = worldToScreen(rect.center() + pose.offset);
    const float w = std::fabs(rect.width()) * kPixelsPerUnit * pose.scale;
    const float h = std::fabs(rect.height()) * kPixelsPerUnit * pose.scale;
    const SurfacePtr pixels = pixelsFor(sprite, w, h);
    if (!pixels) return;
    const bool upright = pose.angle == 0.0f && !flipX && !flipY;
    if (drawsInto_ && upright && tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255) {
        // Snapped before asking, because directPixels() compares the picture's pixels with a
        // rectangle on the output grid. When it returns null, the sprite falls through to the
        // texture path below.
        const SDL_FRect dst = snapped({c.x - w / 2, c.y - h / 2, w, h});
        if (SDL_Surface* view = directPixels(sprite, pixels, dst)) {
            Call call{Call::Kind::Blit};
            call.pixels = view;
            call.dst = dst;
            call.color = tint;
            record(call);
            return;
        }
    }
    bool opaque = false;
    SDL_Texture* t = textureOf(sprite, pixels, &opaque);
    if (!t) return;
    Call call{Call::Kind::Copy};
    call.texture = t;
    call.dst = {c.x - w / 2, c.y - h / 2, w, h};
    call.color = tint;
    // The pose turns counter-clockwise and SDL turns clockwise, hence the sign.
    call.angle = -pose.angle;
    // A colour tint keeps the pixels opaque, but a tint with alpha or a turn does not let the copy
    // cover its whole rectangle, so those must blend.
    call.opaque = opaque && tint.a == 255 && call.angle == 0.0f;
    call.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // Copies turned ahead are kept by angle step and stretch, not by flip, so mirrored calls are
    // left to SDL. They live in the texture's own entry, which is why t must be the one held
    // there.
    if (turnsSlowly_ && call.angle != 0.0f && call.flip == 0)
        if (auto it = textures_.find(sprite.get()); it != textures_.end() && it->second.texture.get() == t)
            turnAhead(call, it->second);
    record(call);
}

SDL_FRect RenderContext::snapped(SDL_FRect d) const {
    if (gridX_ <= 0.0f || gridY_ <= 0.0f) return d;
    // Each edge to the nearest output pixel; nothing shown shrinks to nothing.
    const auto snap = [](float v, float grid) { return std::round(v * grid) / grid; };
    // Position and size snap apart here, so a moving picture keeps its size. With grid 2 and step
    // 2, x 10.3 goes to 10 (whole reference pixels) and w 20.3 to 20.5 (halves).
    if (motionStep_ > 1) {
        const float step = static_cast<float>(motionStep_);
        const float x = snap(d.x, gridX_ / step), y = snap(d.y, gridY_ / step);
        const float w = d.w > 0 ? std::max(snap(d.w, gridX_), 1.0f / gridX_) : snap(d.w, gridX_);
        const float h = d.h > 0 ? std::max(snap(d.h, gridY_), 1.0f / gridY_) : snap(d.h, gridY_);
        return {x, y, w, h};
    }
    const float x0 = snap(d.x, gridX_), y0 = snap(d.y, gridY_);
    float x1 = snap(d.x + d.w, gridX_), y1 = snap(d.y + d.h, gridY_);
    // With grid 2, x 3.1 and w 0.1 put both edges on 3; the right one is then moved to 3.5, one
    // output pixel on.
    if (x1 <= x0 && d.w > 0) x1 = x0 + 1.0f / gridX_;
    if (y1 <= y0 && d.h > 0) y1 = y0 + 1.0f / gridY_;
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pixels are asked for by the size the whole picture would have: a part 20 wide of a sprite
// 100 wide, drawn 50 wide, asks for 250.
void RenderContext::drawSpritePart(const SpriteRef& sprite, const SDL_FRect& part, const WorldRect& rect,
                                   SDL_Color tint) {
    if (!sprite || sprite->width <= 0 || sprite->height <= 0 || part.w <= 0 || part.h <= 0) return;
    // The whole picture's drawn size, for its pixels.
    SDL_Texture* t = texture(sprite, rect.width() * kPixelsPerUnit * sprite->width / part.w,
                             rect.height() * kPixelsPerUnit * sprite->height / part.h);
    if (!t) return;
    // Pixels may be more or fewer than the reference size.
    const SurfacePtr pixels = sprite->pixels();
    // A sprite 100 wide holding 150 pixels gives sx 1.5, so a part at x 20, 40 wide, is read from
    // pixel 30, 60 wide.
    const float sx = static_cast<float>(pixels->w) / sprite->width;
    const float sy = static_cast<float>(pixels->h) / sprite->height;
    Call call{Call::Kind::CopyPart};
    call.texture = t;
    call.src = {static_cast<int>(part.x * sx), static_cast<int>(part.y * sy),
                static_cast<int>(std::lround(part.w * sx)), static_cast<int>(std::lround(part.h * sy))};
    call.dst = toScreen(rect);
    call.color = tint;
    record(call);
}

void RenderContext::fillRect(const WorldRect& rect, SDL_Color color) {
    Call call{Call::Kind::Fill};
    call.dst = toScreen(rect);
    call.color = color;
    record(call);
}

void RenderContext::fillRoundedRect(const WorldRect& rect, float radius, SDL_Color fill) {
    Call call{Call::Kind::Rounded};
    call.dst = toScreen(rect);
    call.radius = radius;
    call.color = fill;
    record(call);
}

void RenderContext::record(Call call) {
    // Snapping before storing means frames are compared by where things land, so a drift too small
    // to change the snapped rectangle leaves the call equal.
    call.dst = snapped(call.dst);
    calls_.push_back(call);
}

std::pair<int, int> RenderContext::outputPixels() const {
    if (gridX_ <= 0.0f || gridY_ <= 0.0f) return {kRefWidth, kRefHeight};
    return {std::max(1, static_cast<int>(std::lround(kRefWidth * gridX_))),
            std::max(1, static_cast<int>(std::lround(kRefHeight * gridY_)))};
}

// The call is not marked opaque, so play() blends it and clear parts of the texture show what was
// drawn earlier. The caller keeps the texture alive until the flush.
void RenderContext::drawBaked(SDL_Texture* texture) {
    if (!texture) return;
    Call call{Call::Kind::Copy};
    call.texture = texture;
    call.dst = {0, 0, static_cast<float>(kRefWidth), static_cast<float>(kRefHeight)};
    call.color = {255, 255, 255, 255};
    record(call);
}

void RenderContext::beginFrame() {
    calls_.clear();
}

void RenderContext::flush(const std::vector<SDL_Rect>& areas,
                          const std::function<void(const SDL_Rect&)>& before) {
    played_ = 0;
    for (const SDL_Rect& area : areas) {
        before(area);
        // The whole list is walked again for each area, in recorded order so overlaps stay right;
        // a call touching two areas is played and counted twice.
        for (const Call& c : calls_) {
            if (!touches(reach(c.dst, c.angle), area)) continue;
            play(c);
            ++played_;
        }
    }
    flushed();
}

void RenderContext::flush(const SDL_Rect* within) {
    played_ = 0;
    for (const Call& c : calls_) {
        if (within && !touches(reach(c.dst, c.angle), *within)) continue;
        play(c);
        ++played_;
    }
    flushed();
}

void RenderContext::flushed() {
    // Sweeps are more than kIdleSeconds apart, so a texture may outstay that limit: last used at 1
    // s, it survives a sweep at 10.5 s (9.5 s idle) and goes at the next, after 20.5 s.
    if (time_ - lastSweep_ > kIdleSeconds) {
        lastSweep_ = time_;
        std::erase_if(textures_, [this](const auto& kv) {
            return kv.second.sprite.expired() || time_ - kv.second.lastUsed > kIdleSeconds;
        });
        for (auto it = direct_.begin(); it != direct_.end();) {
            if (!it->second.sprite.expired() && time_ - it->second.lastUsed <= kIdleSeconds) {
                ++it;
                continue;
            }
            retiredViews_.push_back(std::move(it->second.view));
            it = direct_.erase(it);
        }
    }
    // Only now may these go: the calls just played could still name them.
    retired_.clear();
    // Views let go of this frame were named by the last one's calls only, compared with by now.
    retiredViews_.clear();
    // From here to the end the baseline for the next comparison is set: the marks of change are
    // reset, and the swap hands the old list's storage to the next frame.
    drawWhole_ = false;
    texturesAtLastFlush_ = texturesMade_;
    refreshed_.clear();
    lastCalls_.swap(calls_);
    calls_.clear();
}

void RenderContext::play(const Call& c) {
    switch (c.kind) {
        case Call::Kind::Copy:
            SDL_SetTextureBlendMode(c.texture, c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            // Blend mode and mods stay on a texture after a draw, and calls may share one, so they
            // are set each time.
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            SDL_RenderCopyExF(renderer_, c.texture, nullptr, &c.dst, c.angle, nullptr,
                              static_cast<SDL_RendererFlip>(c.flip));
            break;
        case Call::Kind::Blit:
            blit(c);
            break;
        case Call::Kind::CopyPart:
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            SDL_RenderCopyF(renderer_, c.texture, &c.src, &c.dst);
            break;
        case Call::Kind::Fill:
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRectF(renderer_, &c.dst);
            break;
        case Call::Kind::Rounded: {
            const SDL_FRect& r = c.dst;
            // Limited to half the shorter side, so opposite corners cannot overlap; a larger
            // radius gives round ends.
            const float rad = std::clamp(c.radius * kPixelsPerUnit, 0.0f, std::min(r.w, r.h) / 2);
            // One horizontal span per pixel row: the corners are quarter circles.
            std::vector<SDL_FRect> rows;
            const int n = static_cast<int>(std::ceil(r.h));
            rows.reserve(static_cast<size_t>(std::max(n, 0)));
            for (int i = 0; i < n; ++i) {
                const float y = i + 0.5f;
                // d is how far the row's middle lies into a corner's height, 0 between the
                // corners. With rad 10 and height 30, row 0 has d 9.5 and inset 10 - sqrt(9.75),
                // about 6.9; row 10 has d 0 and spans the full width.
                const float d = std::max({rad - y, y - (r.h - rad), 0.0f});
                const float inset = rad - std::sqrt(std::max(rad * rad - d * d, 0.0f));
                rows.push_back({r.x + inset, r.y + i, r.w - 2 * inset, 1.0f});
            }
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRectsF(renderer_, rows.data(), static_cast<int>(rows.size()));
            break;
        }
    }
}

void RenderContext::blit(const Call& c) {
    SDL_Rect screen{};
    // Blit calls are recorded only while drawsInto_ is set, so it can be called here. It also
    // fills `screen`, used below to place the copy.
    SDL_Surface* target = SDL_GetRenderTarget(renderer_) ? nullptr : drawsInto_(screen);
    if (!target) {
        // Into a texture (a layer being baked): through a texture of the pixels after all.
        TexturePtr t(SDL_CreateTextureFromSurface(renderer_, c.pixels), SDL_DestroyTexture);
        if (!t) return;
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
        SDL_RenderCopyF(renderer_, t.get(), nullptr, &c.dst);
        // The renderer may still have the copy queued, so the texture is kept until retired_ is
        // cleared.
        retired_.push_back(std::move(t));
        return;
    }
    // What was drawn before goes into the surface first; then the pixels are copied onto it
    // within the clip the renderer set there for its own drawing.
    SDL_RenderFlush(renderer_);
    const double sx = static_cast<double>(screen.w) / kRefWidth,
                 sy = static_cast<double>(screen.h) / kRefHeight;
    // SDL_BlitSurface takes only the position from `at` and never scales, so this relies on
    // directPixels() having matched the pixels to dst one for one. On a screen twice the reference
    // width, starting at 0, dst.x 12.5 lands on 25.
    SDL_Rect at{screen.x + static_cast<int>(std::lround(c.dst.x * sx)),
                screen.y + static_cast<int>(std::lround(c.dst.y * sy)), c.pixels->w, c.pixels->h};
    SDL_BlitSurface(c.pixels, nullptr, target, &at);
}

}  // namespace tl
