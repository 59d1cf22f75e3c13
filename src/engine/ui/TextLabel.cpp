// Text in the literacy font, centred on its object.

#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/SpriteCache.h"

namespace tl {

namespace {
// Picks a size for the text, rasterises it and draws it centred on the object. The size is chosen
// in current() alone, which worldRect() and drawnSize() call first. draw() takes its rectangle
// from worldRect(), and that call also brings rendered_ up to date before its sprite is used.
constexpr float kShadowOffset = 3.0f / kPixelsPerUnit;
constexpr int kSmallestFit = 12;  // reference pixels: still readable by a grown-up
}  // namespace

const SpriteRef& TextLabel::current() const {
    const int wrap = maxWidth > 0 ? static_cast<int>(std::lround(maxWidth * kPixelsPerUnit)) : 0;
    FontCache& fonts = SpriteCache::install(engine()).fonts();
    // Wrapping wins over fitting: with maxWidth set, fitWidth is ignored.
    if (fitWidth <= 0 || wrap > 0) return rendered_.update(fonts, text_, fontSize, wrap);
    // Goes straight to the size found before; starting again from fontSize would rasterise the
    // text anew on every call.
    if (fitted_.text == text_ && fitted_.size == fontSize && fitted_.width == fitWidth)
        return rendered_.update(fonts, text_, fitted_.drawn);
    // The width grows about in proportion to the size: a step or two from the first measure.
    const float limit = fitWidth * kPixelsPerUnit;
    int size = fontSize;
    for (int tries = 0; tries < 4; ++tries) {
        const SpriteRef& s = rendered_.update(fonts, text_, size);
        if (!s || static_cast<float>(s->width) <= limit || size <= kSmallestFit) break;
        // Size 64 measuring 800 pixels against a limit of 600 gives 48. The size - 1 makes each
        // try smaller even when rounding would not, and kSmallestFit is the floor, even if the
        // text is still too wide there.
        size = std::max(kSmallestFit, std::min(size - 1, static_cast<int>(static_cast<float>(size) * limit /
                                                                          static_cast<float>(s->width))));
    }
    fitted_ = {text_, fontSize, fitWidth, size};
    return rendered_.update(fonts, text_, size);
}

int TextLabel::drawnSize() const {
    // Called to refresh fitted_, which is read next.
    current();
    return fitWidth > 0 && maxWidth <= 0 && fitted_.text == text_ ? fitted_.drawn : fontSize;
}

std::optional<WorldRect> TextLabel::worldRect() const {
    const SpriteRef& s = current();
    if (!s) return std::nullopt;
    const Vec3 scale = object().worldScale();
    const float hw = std::fabs(s->width * scale.x) / kPixelsPerUnit / 2;
    const float hh = std::fabs(s->height * scale.y) / kPixelsPerUnit / 2;
    const Vec3 c = object().position();
    return WorldRect{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

void TextLabel::draw(RenderContext& ctx) {
    const auto rect = worldRect();
    if (!rect) return;
    if (shadow) {
        DrawPose offset;
        offset.offset = {kShadowOffset, -kShadowOffset, 0.0f};
        ctx.drawSprite(rendered_.sprite(), *rect, shadowColor, offset);
    }
    ctx.drawSprite(rendered_.sprite(), *rect, color);
}

}  // namespace tl
