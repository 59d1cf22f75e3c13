// A sprite drawn centred on its object, and hit where it is drawn.

#pragma once

#include <SDL2/SDL_pixels.h>

#include "engine/core/Component.h"
#include "engine/core/Drawable.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Sprite.h"

namespace tl {

// Draws a sprite centred on its object. The drawn rectangle (without the pose) is the hit area.
class SpriteRenderer : public ComponentOf<SpriteRenderer>, public Drawable {
  public:
    using Pose = DrawPose;

    SpriteRef sprite;
    // World size at scale 1; 0 takes the sprite's own size, and one of the two alone keeps its aspect.
    float width = 0.0f;
    float height = 0.0f;
    SDL_Color color{255, 255, 255, 255};
    int order = 0;
    // Animation only: moves, scales and turns the picture without touching the hit area.
    Pose pose;

    SpriteRenderer() = default;
    explicit SpriteRenderer(SpriteRef s, int drawOrder = 0) : sprite(std::move(s)), order(drawOrder) {}

    // Width and height in world units at scale 1.
    std::pair<float, float> size() const;
    // The same for a sprite drawn with these width and height fields.
    static std::pair<float, float> sizeFor(const SpriteRef& sprite, float width, float height);
    int drawOrder() const override { return order; }
    std::optional<WorldRect> worldRect() const override;
    void draw(RenderContext& ctx) override;
    void describe(nlohmann::json& j) const override;
};

}  // namespace tl
