#pragma once

#include <SDL2/SDL_render.h>

#include <memory>
#include <unordered_map>

#include "engine/core/Drawable.h"
#include "engine/render/Sprite.h"

namespace tl {

class SpriteCache;

// An animation pose applied when drawing only: an offset in world units, a scale about the
// centre and an angle in degrees (counter-clockwise, as the world's y is up).
struct DrawPose {
    Vec3 offset;
    float scale = 1.0f;
    float angle = 0.0f;
};

// What a Drawable draws with: the SDL renderer, the per-renderer textures made from sprites,
// and the sprite cache (fonts included). Main thread only.
class RenderContext {
  public:
    RenderContext(SDL_Renderer* renderer, SpriteCache& sprites);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    SpriteCache& sprites() const { return sprites_; }
    double time() const { return time_; }
    void setTime(double t) { time_ = t; }

    // The sprite's texture for this renderer, made on first use and kept while the sprite lives.
    SDL_Texture* texture(const SpriteRef& sprite);
    // Draws the sprite stretched over the rectangle, tinted, posed about the rectangle's centre.
    // Negative widths or heights mirror it.
    void drawSprite(const SpriteRef& sprite, const WorldRect& rect, SDL_Color tint, const DrawPose& pose = {},
                    bool flipX = false, bool flipY = false);
    // Draws part of a sprite (in its reference pixels) into a rectangle, unposed.
    void drawSpritePart(const SpriteRef& sprite, const SDL_FRect& part, const WorldRect& rect,
                        SDL_Color tint);
    void fillRect(const WorldRect& rect, SDL_Color color);
    // A rectangle with rounded corners, the radius in world units.
    void fillRoundedRect(const WorldRect& rect, float radius, SDL_Color fill);

    static SDL_FRect toScreen(const WorldRect& rect);
    int texturesMade() const { return texturesMade_; }
    size_t textureCount() const { return textures_.size(); }

  private:
    struct Cached {
        std::weak_ptr<const Sprite> sprite;
        std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)> texture;
    };
    void dropExpired();

    SDL_Renderer* renderer_;
    SpriteCache& sprites_;
    double time_ = 0.0;
    std::unordered_map<const Sprite*, Cached> textures_;
    int texturesMade_ = 0;
};

}  // namespace tl
