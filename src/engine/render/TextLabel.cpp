/*
 * Draws text centred on its object: worldRect() refreshes the cached sprite through current() and
 * measures it, and draw() begins with that call, so rectangle and pixels belong to the same text.
 */
#include "engine/render/TextLabel.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/SpriteCache.h"

namespace tl {

namespace {
constexpr float kShadowOffset = 3.0f / kPixelsPerUnit;
}

const SpriteRef& TextLabel::current() const {
    // A positive width that rounds to 0 pixels also means no wrapping.
    const int wrap = maxWidth > 0 ? static_cast<int>(std::lround(maxWidth * kPixelsPerUnit)) : 0;
    return rendered_.update(SpriteCache::install(engine()).fonts(), text_, fontSize, wrap);
}

std::optional<WorldRect> TextLabel::worldRect() const {
    const SpriteRef& s = current();
    if (!s) return std::nullopt;
    const Vec3 scale = object().worldScale();
    // Mirroring by a negative scale must not swap the rectangle's edges.
    const float hw = std::fabs(s->width * scale.x) / kPixelsPerUnit / 2;
    const float hh = std::fabs(s->height * scale.y) / kPixelsPerUnit / 2;
    const Vec3 c = object().position();
    return WorldRect{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

void TextLabel::draw(RenderContext& ctx) {
    const auto rect = worldRect();
    if (!rect) return;
    if (shadow) {
        // The shadow goes first, so the text covers it.
        DrawPose offset;
        offset.offset = {kShadowOffset, -kShadowOffset, 0.0f};
        ctx.drawSprite(rendered_.sprite(), *rect, shadowColor, offset);
    }
    ctx.drawSprite(rendered_.sprite(), *rect, color);
}

}  // namespace tl
