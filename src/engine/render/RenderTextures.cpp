// The renderer's textures of sprites: made on first use, kept while drawn, let go when idle.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/TurnedCopy.h"

namespace tl {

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

}  // namespace tl
