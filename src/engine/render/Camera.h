// The reference screen pictures are laid out on, and the mapping between it and the world.

#pragma once

#include <SDL2/SDL_rect.h>

#include "engine/base/Vec3.h"

namespace tl {

// The reference screen everything is laid out on; the window letterboxes it.
inline constexpr int kRefWidth = 1920;
inline constexpr int kRefHeight = 1080;
inline constexpr float kPixelsPerUnit = 108.0f;

// The orthographic camera sits at the origin with a half-height of 5 world units, y up.
inline constexpr float kHalfHeight = kRefHeight / 2.0f / kPixelsPerUnit;
inline constexpr float kHalfWidth = kRefWidth / 2.0f / kPixelsPerUnit;

// Reference-screen pixels (origin top left, y down) to world units and back.
inline Vec3 screenToWorld(float px, float py) {
    return {(px - kRefWidth / 2.0f) / kPixelsPerUnit, (kRefHeight / 2.0f - py) / kPixelsPerUnit, 0.0f};
}
inline SDL_FPoint worldToScreen(const Vec3& world) {
    return {kRefWidth / 2.0f + world.x * kPixelsPerUnit, kRefHeight / 2.0f - world.y * kPixelsPerUnit};
}

}  // namespace tl
