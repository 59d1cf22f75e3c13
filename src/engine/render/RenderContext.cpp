#include "engine/render/RenderContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/SpriteCache.h"

namespace tl {

RenderContext::RenderContext(SDL_Renderer* renderer, SpriteCache& sprites)
    : renderer_(renderer), sprites_(sprites) {
    sprites_.setReleaseListener([this] { releaseUnused(); });
}

RenderContext::~RenderContext() {
    sprites_.setReleaseListener({});
}

void RenderContext::releaseUnused() {
    // Between frames: no call of this frame holds them, and the last frame's are only compared,
    // by address, which a new texture may now take: the next frame is drawn whole instead.
    const size_t before = textures_.size() + direct_.size();
    std::erase_if(textures_, [](const auto& kv) { return kv.second.sprite.expired(); });
    std::erase_if(direct_, [](const auto& kv) { return kv.second.sprite.expired(); });
    retired_.clear();
    retiredViews_.clear();
    if (textures_.size() + direct_.size() != before) drawWhole_ = true;
}

SDL_FRect RenderContext::toScreen(const WorldRect& rect) {
    const SDL_FPoint topLeft = worldToScreen({rect.left, rect.top, 0.0f});
    return {topLeft.x, topLeft.y, rect.width() * kPixelsPerUnit, rect.height() * kPixelsPerUnit};
}

void RenderContext::dropExpired() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.sprite.expired()) {
            ++it;
            continue;
        }
        retire(it->second);  // this frame may still draw it
        it = textures_.erase(it);
    }
}

namespace {

bool allOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return false;
    // A row at a time, its pixels and-ed together (which the compiler does several at once): a
    // whole background is scanned in a fraction of a millisecond.
    const Uint32 mask = s->format->Amask;
    bool opaque = true;
    for (int y = 0; opaque && y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                          static_cast<ptrdiff_t>(y) * s->pitch);
        Uint32 all = ~0u;
        for (int x = 0; x < s->w; ++x) all &= row[x];
        opaque = (all & mask) == mask;
    }
    SDL_UnlockSurface(s);
    return opaque;
}

}  // namespace

SurfacePtr RenderContext::pixelsFor(const SpriteRef& sprite, float drawnW, float drawnH) const {
    if (!sprite) return nullptr;
    // Within a range an int holds (a wildly scaled or broken rectangle asks for no size).
    const float scale = sprites_.svgDensity();
    const auto output = [scale](float v) {
        v = std::fabs(v) * scale;
        return v >= 16384.0f ? 16384 : v > 0 ? static_cast<int>(std::lround(v)) : 0;
    };
    return sprite->pixels(output(drawnW), output(drawnH));
}

SDL_Texture* RenderContext::texture(const SpriteRef& sprite, float drawnW, float drawnH, bool* opaque) {
    const SurfacePtr pixels = pixelsFor(sprite, drawnW, drawnH);
    return pixels ? textureOf(sprite, pixels, opaque) : nullptr;
}

SDL_Texture* RenderContext::textureOf(const SpriteRef& sprite, const SurfacePtr& pixels, bool* opaque) {
    auto it = textures_.find(sprite.get());
    // The address may belong to a new sprite if the old one died: check it is the same one, with
    // the same pixels.
    if (it != textures_.end() && it->second.sprite.lock() == sprite && it->second.pixels == pixels) {
        it->second.lastUsed = time_;
        if (opaque) *opaque = it->second.opaque;
        return it->second.texture.get();
    }
    // A texture replaced by larger pixels may be in this frame's calls already: it goes after
    // they are played.
    if (it != textures_.end()) {
        retire(it->second);
        textures_.erase(it);
    }
    dropExpired();  // new textures are rare, so this is where old ones go
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, pixels.get());
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    ++texturesMade_;
    const bool solid = allOpaque(pixels.get());
    if (opaque) *opaque = solid;
    textures_.insert_or_assign(sprite.get(),
                               Cached{sprite, pixels, {t, SDL_DestroyTexture}, time_, solid, {}});
    return t;
}

void RenderContext::retire(Cached& cached) {
    retired_.push_back(std::move(cached.texture));
    for (auto& [key, turned] : cached.turned) retired_.push_back(std::move(turned));
    cached.turned.clear();
}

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

void RenderContext::turnAhead(Call& call, Cached& cached) {
    SDL_Surface* px = cached.pixels.get();
    if (!px || px->w <= 0 || px->h <= 0 || call.dst.w <= 0 || call.dst.h <= 0) return;
    constexpr float kStep = 360.0f / kTurnSteps;
    int step = static_cast<int>(std::lround(call.angle / kStep)) % kTurnSteps;
    if (step < 0) step += kTurnSteps;
    // How much wider than the picture's own shape it is drawn (paper fluttering), in eighths.
    const float stretch = (call.dst.w / static_cast<float>(px->w)) / (call.dst.h / static_cast<float>(px->h));
    const int eighths = std::clamp(static_cast<int>(std::lround(stretch * 8)), 1, 64);
    const float cx = call.dst.x + call.dst.w / 2, cy = call.dst.y + call.dst.h / 2;
    const float perPixel = call.dst.h / static_cast<float>(px->h);  // drawn size per pixel made
    call.angle = 0.0f;
    if (step == 0) return;  // upright: a plain copy stretches as it is asked
    const int key = step * 128 + eighths;
    auto it = cached.turned.find(key);
    if (it == cached.turned.end()) {
        SurfacePtr turned = turnedCopy(px, static_cast<float>(eighths) / 8, static_cast<float>(step) * kStep);
        SDL_Texture* t = turned ? SDL_CreateTextureFromSurface(renderer_, turned.get()) : nullptr;
        if (!t) return;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        it = cached.turned
                 .emplace(key, std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)>{t, SDL_DestroyTexture})
                 .first;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(it->second.get(), nullptr, nullptr, &tw, &th);
    const float w = static_cast<float>(tw) * perPixel, h = static_cast<float>(th) * perPixel;
    call.texture = it->second.get();
    call.dst = {cx - w / 2, cy - h / 2, w, h};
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
    call.angle = -pose.angle;
    call.opaque = opaque && tint.a == 255 && call.angle == 0.0f;
    call.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (turnsSlowly_ && call.angle != 0.0f && call.flip == 0)
        if (auto it = textures_.find(sprite.get()); it != textures_.end() && it->second.texture.get() == t)
            turnAhead(call, it->second);
    record(call);
}

SDL_Surface* RenderContext::directPixels(const SpriteRef& sprite, const SurfacePtr& pixels,
                                         const SDL_FRect& dst) {
    // One for one only: any other size is scaled, which the texture path does.
    const float gx = gridX_ > 0.0f ? gridX_ : 1.0f, gy = gridY_ > 0.0f ? gridY_ : 1.0f;
    if (std::fabs(static_cast<float>(pixels->w) - dst.w * gx) > 0.01f ||
        std::fabs(static_cast<float>(pixels->h) - dst.h * gy) > 0.01f)
        return nullptr;
    auto it = direct_.find(sprite.get());
    if (it == direct_.end() || it->second.sprite.lock() != sprite || it->second.pixels != pixels) {
        if (it != direct_.end()) {
            retiredViews_.push_back(std::move(it->second.view));  // the last frame's calls name it
            direct_.erase(it);
        }
        Direct d{sprite, pixels, nullptr, allOpaque(pixels.get()), time_};
        if (d.opaque) {
            d.view = adoptSurface(SDL_CreateRGBSurfaceWithFormatFrom(pixels->pixels, pixels->w, pixels->h, 32,
                                                                     pixels->pitch, pixels->format->format));
            if (d.view) SDL_SetSurfaceBlendMode(d.view.get(), SDL_BLENDMODE_NONE);
            ++texturesMade_;  // a new address among the calls, as a new texture is
        }
        it = direct_.insert_or_assign(sprite.get(), std::move(d)).first;
    }
    it->second.lastUsed = time_;
    return it->second.opaque ? it->second.view.get() : nullptr;
}

SDL_FRect RenderContext::snapped(SDL_FRect d) const {
    if (gridX_ <= 0.0f || gridY_ <= 0.0f) return d;
    // Each edge to the nearest output pixel; nothing shown shrinks to nothing.
    const auto snap = [](float v, float grid) { return std::round(v * grid) / grid; };
    if (motionStep_ > 1) {
        const float step = static_cast<float>(motionStep_);
        const float x = snap(d.x, gridX_ / step), y = snap(d.y, gridY_ / step);
        const float w = d.w > 0 ? std::max(snap(d.w, gridX_), 1.0f / gridX_) : snap(d.w, gridX_);
        const float h = d.h > 0 ? std::max(snap(d.h, gridY_), 1.0f / gridY_) : snap(d.h, gridY_);
        return {x, y, w, h};
    }
    const float x0 = snap(d.x, gridX_), y0 = snap(d.y, gridY_);
    float x1 = snap(d.x + d.w, gridX_), y1 = snap(d.y + d.h, gridY_);
    if (x1 <= x0 && d.w > 0) x1 = x0 + 1.0f / gridX_;
    if (y1 <= y0 && d.h > 0) y1 = y0 + 1.0f / gridY_;
    return {x0, y0, x1 - x0, y1 - y0};
}

void RenderContext::drawSpritePart(const SpriteRef& sprite, const SDL_FRect& part, const WorldRect& rect,
                                   SDL_Color tint) {
    if (!sprite || sprite->width <= 0 || sprite->height <= 0 || part.w <= 0 || part.h <= 0) return;
    // The whole picture's drawn size, for its pixels.
    SDL_Texture* t = texture(sprite, rect.width() * kPixelsPerUnit * sprite->width / part.w,
                             rect.height() * kPixelsPerUnit * sprite->height / part.h);
    if (!t) return;
    // Pixels may be more or fewer than the reference size.
    const SurfacePtr pixels = sprite->pixels();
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
    call.dst = snapped(call.dst);
    calls_.push_back(call);
}

bool RenderContext::Call::operator==(const Call& o) const {
    auto same = [](const SDL_FRect& a, const SDL_FRect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    return kind == o.kind && texture == o.texture && pixels == o.pixels && src.x == o.src.x &&
           src.y == o.src.y && src.w == o.src.w && src.h == o.src.h && same(dst, o.dst) &&
           color.r == o.color.r && color.g == o.color.g && color.b == o.color.b && color.a == o.color.a &&
           angle == o.angle && flip == o.flip && radius == o.radius;
}

std::pair<int, int> RenderContext::outputPixels() const {
    if (gridX_ <= 0.0f || gridY_ <= 0.0f) return {kRefWidth, kRefHeight};
    return {std::max(1, static_cast<int>(std::lround(kRefWidth * gridX_))),
            std::max(1, static_cast<int>(std::lround(kRefHeight * gridY_)))};
}

namespace {

bool fitTarget(SDL_Renderer* renderer, RenderContext::TexturePtr& target, int w, int h) {
    int tw = 0, th = 0;
    if (target) SDL_QueryTexture(target.get(), nullptr, nullptr, &tw, &th);
    if (target && tw == w && th == h) return true;
    target.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    if (!target) return false;
    // Copied pixel for pixel, over whatever lies under it.
    SDL_SetTextureScaleMode(target.get(), SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(target.get(), SDL_BLENDMODE_NONE);
    return true;
}

}  // namespace

bool RenderContext::bake(TexturePtr& target, const std::function<void()>& paint, bool clear, bool shown,
                         SDL_Color background) {
    const auto [w, h] = outputPixels();
    if (!fitTarget(renderer_, target, w, h)) return false;
    // The frame's calls so far wait while the baked ones are recorded and played.
    std::vector<Call> frame;
    frame.swap(calls_);
    paint();
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    const bool ok = SDL_SetRenderTarget(renderer_, target.get()) == 0;
    if (ok) {
        SDL_RenderSetScale(renderer_, static_cast<float>(w) / kRefWidth, static_cast<float>(h) / kRefHeight);
        if (clear) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, background.a);
            SDL_RenderClear(renderer_);
        }
        for (const Call& c : calls_) play(c);
        SDL_SetRenderTarget(renderer_, before);
    }
    calls_.swap(frame);
    if (shown) {
        ++texturesMade_;
        refreshed_.push_back(target.get());  // new pixels behind an old address: drawn again
    }
    return ok;
}

bool RenderContext::upload(TexturePtr& target, const void* pixels, int pitch, SDL_BlendMode blend) {
    const auto [w, h] = outputPixels();
    if (!fitTarget(renderer_, target, w, h)) return false;
    SDL_SetTextureBlendMode(target.get(), blend);
    if (SDL_UpdateTexture(target.get(), nullptr, pixels, pitch) != 0) return false;
    ++texturesMade_;
    refreshed_.push_back(target.get());
    return true;
}

SurfacePtr RenderContext::readBack(SDL_Texture* texture, const SDL_Rect* area) {
    int w = 0, h = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) return nullptr;
    if (area) {
        if (area->x < 0 || area->y < 0 || area->w <= 0 || area->h <= 0 || area->x + area->w > w ||
            area->y + area->h > h)
            return nullptr;
        w = area->w;
        h = area->h;
    }
    SurfacePtr out = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    bool ok = SDL_SetRenderTarget(renderer_, texture) == 0;
    if (ok) {
        SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
        ok = SDL_RenderReadPixels(renderer_, area, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
        SDL_SetRenderTarget(renderer_, before);
    }
    return ok ? out : nullptr;
}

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

bool RenderContext::frameChanged() const {
    return drawWhole_ || texturesMade_ != texturesAtLastFlush_ || calls_ != lastCalls_;
}

namespace {

// The screen area a call can touch: rotated pictures by their turned corners, and a pixel more
// for the filtering at the edges.
SDL_FRect reach(const SDL_FRect& r, float angleDegrees) {
    float hw = r.w / 2, hh = r.h / 2;
    if (angleDegrees != 0.0f) {
        const float a = angleDegrees * 3.14159265f / 180.0f;
        const float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        const float w = hw * c + hh * s, h = hw * s + hh * c;
        hw = w;
        hh = h;
    }
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    return {cx - hw - 2, cy - hh - 2, 2 * hw + 4, 2 * hh + 4};
}

bool touches(const SDL_FRect& r, const SDL_Rect& area) {
    return r.x < static_cast<float>(area.x + area.w) && r.x + r.w > static_cast<float>(area.x) &&
           r.y < static_cast<float>(area.y + area.h) && r.y + r.h > static_cast<float>(area.y);
}

void grow(std::optional<SDL_FRect>& area, const SDL_FRect& r) {
    if (!area) {
        area = r;
        return;
    }
    const float x0 = std::min(area->x, r.x), y0 = std::min(area->y, r.y);
    const float x1 = std::max(area->x + area->w, r.x + r.w), y1 = std::max(area->y + area->h, r.y + r.h);
    area = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
}

float areaOf(const SDL_FRect& r) {
    return r.w * r.h;
}

// Changed parts that overlap, or whose bounds cost little more to repaint than they do, become
// one; past a few parts, all are one.
std::vector<SDL_FRect> mergedAreas(std::vector<SDL_FRect> parts) {
    constexpr size_t kMostParts = 4;
    constexpr float kWaste = 1.5f;  // a joint area up to this much of the parts' own is one
    for (bool merged = true; merged && parts.size() > 1;) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; ++i)
            for (size_t j = i + 1; j < parts.size() && !merged; ++j) {
                std::optional<SDL_FRect> joint = parts[i];
                grow(joint, parts[j]);
                if (areaOf(*joint) > kWaste * (areaOf(parts[i]) + areaOf(parts[j]))) continue;
                parts[i] = *joint;
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
    }
    if (parts.size() > kMostParts) {
        std::optional<SDL_FRect> all;
        for (const SDL_FRect& r : parts) grow(all, r);
        parts = {*all};
    }
    return parts;
}

}  // namespace

std::optional<SDL_FRect> RenderContext::changedArea() const {
    std::optional<SDL_FRect> area;
    for (const SDL_FRect& r : changedAreas()) grow(area, r);
    return area;
}

std::vector<SDL_FRect> RenderContext::changedAreas() const {
    std::vector<SDL_FRect> parts;
    const auto changed = [&parts](const Call& c) { parts.push_back(reach(c.dst, c.angle)); };
    // A texture is compared by its address: one that last frame drew is alive until this
    // frame's calls are played, so a texture made since never takes its address. One given new
    // pixels in place (a baked layer) is drawn again wherever it is drawn.
    if (drawWhole_) return {SDL_FRect{0, 0, static_cast<float>(kRefWidth), static_cast<float>(kRefHeight)}};
    const auto same = [this](const Call& now, const Call& before) {
        return now == before &&
               std::find(refreshed_.begin(), refreshed_.end(), now.texture) == refreshed_.end();
    };
    const size_t n = calls_.size(), m = lastCalls_.size();
    if (n == m) {
        for (size_t i = 0; i < n; ++i) {
            if (same(calls_[i], lastCalls_[i])) continue;
            // What was drawn there before and what is drawn now.
            changed(lastCalls_[i]);
            changed(calls_[i]);
        }
        return mergedAreas(std::move(parts));
    }
    // Calls came or went (particles of a burst, a card shown): the calls before and after them
    // are matched from each end, and what lies between, before and now, has changed.
    size_t head = 0;
    while (head < std::min(n, m) && same(calls_[head], lastCalls_[head])) ++head;
    size_t tail = 0;
    while (tail < std::min(n, m) - head && same(calls_[n - 1 - tail], lastCalls_[m - 1 - tail])) ++tail;
    for (size_t i = head; i < m - tail; ++i) changed(lastCalls_[i]);
    for (size_t i = head; i < n - tail; ++i) changed(calls_[i]);
    return mergedAreas(std::move(parts));
}

void RenderContext::flush(const std::vector<SDL_Rect>& areas,
                          const std::function<void(const SDL_Rect&)>& before) {
    played_ = 0;
    for (const SDL_Rect& area : areas) {
        before(area);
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
    retired_.clear();
    // Views let go of this frame were named by the last one's calls only, compared with by now.
    retiredViews_.clear();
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
            const float rad = std::clamp(c.radius * kPixelsPerUnit, 0.0f, std::min(r.w, r.h) / 2);
            // One horizontal span per pixel row: the corners are quarter circles.
            std::vector<SDL_FRect> rows;
            const int n = static_cast<int>(std::ceil(r.h));
            rows.reserve(static_cast<size_t>(std::max(n, 0)));
            for (int i = 0; i < n; ++i) {
                const float y = i + 0.5f;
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
    SDL_Surface* target = SDL_GetRenderTarget(renderer_) ? nullptr : drawsInto_(screen);
    if (!target) {
        // Into a texture (a layer being baked): through a texture of the pixels after all.
        TexturePtr t(SDL_CreateTextureFromSurface(renderer_, c.pixels), SDL_DestroyTexture);
        if (!t) return;
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
        SDL_RenderCopyF(renderer_, t.get(), nullptr, &c.dst);
        retired_.push_back(std::move(t));
        return;
    }
    // What was drawn before goes into the surface first; then the pixels are copied onto it
    // within the clip the renderer set there for its own drawing.
    SDL_RenderFlush(renderer_);
    const double sx = static_cast<double>(screen.w) / kRefWidth,
                 sy = static_cast<double>(screen.h) / kRefHeight;
    SDL_Rect at{screen.x + static_cast<int>(std::lround(c.dst.x * sx)),
                screen.y + static_cast<int>(std::lround(c.dst.y * sy)), c.pixels->w, c.pixels->h};
    SDL_BlitSurface(c.pixels, nullptr, target, &at);
}

}  // namespace tl
