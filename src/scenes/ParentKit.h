#pragma once

#include <SDL2/SDL_pixels.h>

#include <string>

#include "engine/base/Vec3.h"

namespace tl {

class Scene;
class SceneObject;
class TextLabel;

// The look of the grown-ups' panels (settings, credits, rate prompt, gate, progress), shared by
// the scenes that build them.
namespace parentkit {

// Above everything a child plays with; the gate above every other panel.
constexpr int kSettingsLayer = 200;
constexpr int kRateLayer = 300;
constexpr int kGateLayer = 400;

constexpr SDL_Color kInk{45, 53, 80, 255};
constexpr SDL_Color kSoftInk{96, 106, 134, 255};
constexpr SDL_Color kOnPrimary{255, 255, 255, 255};

// A text label without the shadow the child's screens use.
TextLabel& text(Scene& s, const std::string& name, const std::string& words, const Vec3& at, int size,
                SDL_Color color, int order, SceneObject* parent);

// Moves a one-line text sideways just enough to lie between `left` and `right` (world x), so a
// title longer in another language stays on its card; a text that fits stays where it is.
TextLabel& keepBetween(TextLabel& label, float left, float right);

// A dimmed backdrop that takes every tap, and a card: the body of every panel.
SceneObject& panel(Scene& s, const std::string& name, SceneObject& parent, float width, float height,
                   int layer);

SceneObject& closeButton(Scene& s, const std::string& name, SceneObject& parent, const Vec3& at, int layer);

// A pill with an icon on its left and a short caption.
SceneObject& iconButton(Scene& s, const std::string& name, SceneObject& parent, const Vec3& at, float width,
                        const std::string& icon, const std::string& caption, int layer, bool primary = false);

}  // namespace parentkit
}  // namespace tl
