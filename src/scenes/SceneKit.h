#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TextLabel.h"

namespace tl {
class UIButtonScenes;
}

namespace tl::kit {

// Draw layers shared by the scenes.
enum Layer : int {
    kBackground = -100,
    kPanel = 0,
    kCard = 10,
    kPicture = 20,
    kFlying = 30,
    kUi = 40,
    kText = 50
};

// A sprite of the shipped assets ("sprites/colors/red"); nullptr if it is missing.
SpriteRef sprite(Engine& engine, const std::string& path);

// An object showing a picture of the shipped assets. Name the fields you set:
//   kit::picture(s, {.name = "Star", .sprite = "sprites/ui/star", .at = {0, 1, 0}, .height = 0.5f});
struct Picture {
    std::string name;
    std::string sprite;             // asset path, "sprites/ui/star"
    Vec3 at{};                      // world position, or the local one under `parent`
    float height = 1.0f;            // world units
    int order = kPicture;           // draw layer
    SceneObject* parent = nullptr;  // none: a root of the scene
    float width = 0.0f;             // world units; 0 follows the picture's aspect
};
SceneObject& picture(Scene& scene, const Picture& p);

// The scene's full-screen backdrop, named "Background", filling the 16:9 reference screen.
SceneObject& background(Scene& scene, const std::string& sprite);

// An object with a text label.
TextLabel& label(Scene& scene, const std::string& name, const std::string& text, const Vec3& at, int fontSize,
                 SDL_Color color, int order, SceneObject* parent = nullptr);

// A clip of the shipped assets ("audio/fx/pop"); nullptr when missing or without audio.
std::shared_ptr<const AudioClip> clip(Engine& engine, const std::string& path);

// The mascot with its moods: "Idle" bobs, "Yes" jumps for joy, "No" shakes its head, "Listen"
// leans in with its head cocked while the question is said again.
SceneObject& mascot(Scene& scene, const std::string& name, const Vec3& at, float height);

// "Orientation/RotateHint": over everything while the screen is upright, a picture asking to
// turn it (made the first time the screen stands upright).
void rotateHint(Scene& scene);

// The house button in the top-left corner that takes the child back to the level screen.
SceneObject& homeButton(Scene& scene, UIButtonScenes& nav);

}  // namespace tl::kit
