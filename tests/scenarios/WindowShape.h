#pragma once

// Window shapes for the tests that drive the game in a window by finger or mouse: where a world
// point of the 16:9 picture lands in a window of that shape.

#include <algorithm>
#include <ostream>
#include <string>

#include "scenarios/RunnerProcess.h"

namespace tl::test {

// The picture as large as fits, centred, 108 reference pixels to a world unit, y up.
struct Shape {
    int w, h;
    float scale() const { return std::min(w / 1920.0f, h / 1080.0f); }
    float windowX(float worldX) const { return (w - 1920 * scale()) / 2 + (960 + worldX * 108) * scale(); }
    float windowY(float worldY) const { return (h - 1080 * scale()) / 2 + (540 - worldY * 108) * scale(); }
    // One window pixel in world units.
    float pixel() const { return 1.0f / (scale() * 108); }
    std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

inline void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name();
}

// A world point as the window point a `finger` or `mouse` line takes.
inline std::string at(const Shape& s, float x, float y) {
    return std::to_string(s.windowX(x)) + " " + std::to_string(s.windowY(y));
}

// The game in a window that is then given this shape.
inline void shapeWindow(RunnerProcess& game, const Shape& s) {
    game.send("window " + std::to_string(s.w) + " " + std::to_string(s.h));
    game.send("frames 2");
}

}  // namespace tl::test
