// A sprite drawn centred on its object, and hit where it is drawn.

#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace tl {

// Works out a sprite's world size from its fields, then the rectangle round its object's position
// that drawing and the JSON description both use. With no sprite but a width or height set, there
// is still a rectangle, though nothing is drawn.
std::pair<float, float> SpriteRenderer::size() const {
    return sizeFor(sprite, width, height);
}

std::pair<float, float> SpriteRenderer::sizeFor(const SpriteRef& sprite, float width, float height) {
    const float sw = sprite ? sprite->width / kPixelsPerUnit : 0.0f;
    const float sh = sprite ? sprite->height / kPixelsPerUnit : 0.0f;
    if (width > 0 && height > 0) return {width, height};
    // A 200 by 100 pixel sprite with width 3 gets height 3 * 0.5 = 1.5; without a sprite the
    // result is a square.
    if (width > 0) return {width, sw > 0 ? width * sh / sw : width};
    if (height > 0) return {sh > 0 ? height * sw / sh : height, height};
    return {sw, sh};
}

std::optional<WorldRect> SpriteRenderer::worldRect() const {
    const auto [w, h] = size();
    if (w <= 0 || h <= 0) return std::nullopt;
    const Vec3 scale = object().worldScale();
    // A mirrored object has a negative scale; the absolute value keeps left below right.
    const float hw = std::fabs(w * scale.x) / 2, hh = std::fabs(h * scale.y) / 2;
    const Vec3 c = object().position();
    return WorldRect{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

void SpriteRenderer::draw(RenderContext& ctx) {
    if (!sprite) return;
    if (const auto rect = worldRect()) {
        const Vec3 scale = object().worldScale();
        // The rectangle has lost the scale's sign, so mirroring goes along as two flags.
        ctx.drawSprite(sprite, *rect, color, pose, scale.x < 0, scale.y < 0);
    }
}

void SpriteRenderer::describe(nlohmann::json& j) const {
    j["sprite"] = sprite ? nlohmann::json(sprite->name) : nlohmann::json(nullptr);
    // Plain opaque white is left out.
    if (color.r != 255 || color.g != 255 || color.b != 255 || color.a != 255)
        j["tint"] = {color.r, color.g, color.b, color.a};
    if (pose.offset.x != 0 || pose.offset.y != 0 || pose.scale != 1.0f || pose.angle != 0)
        j["pose"] = {pose.offset.x, pose.offset.y, pose.scale, pose.angle};
    // The drawn rectangle (left, bottom, right, top), which is also where it takes the pointer.
    if (const auto r = worldRect()) j["rect"] = {r->left, r->bottom, r->right, r->top};
}

}  // namespace tl
