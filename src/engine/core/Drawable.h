#pragma once

#include <optional>

#include "engine/base/Vec3.h"

namespace tl {

class RenderContext;

// A rectangle in world units (y up).
struct WorldRect {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool contains(const Vec3& p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
    Vec3 center() const { return {(left + right) * 0.5f, (bottom + top) * 0.5f, 0.0f}; }
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

// Implemented by components that draw. Higher draw order is drawn later, on top; equal orders
// keep the scene's tree order. The drawn rectangle is also the pointer's hit area.
class Drawable {
  public:
    virtual ~Drawable() = default;
    virtual int drawOrder() const = 0;
    virtual std::optional<WorldRect> worldRect() const = 0;
    virtual void draw(RenderContext& ctx) = 0;
};

}  // namespace tl
