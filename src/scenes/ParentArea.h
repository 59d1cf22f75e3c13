#pragma once

namespace tl {

class Engine;
class Scene;
class SceneObject;

struct ParentGateYears {
    int oldest;
    int latest;
};

// The grown-ups' corner of a screen: the settings button, the settings, credits and rate panels
// and the parent gate above them all. `childButton`, when given, is the screen's picture of the
// child playing, which the children's list keeps up to date.
void buildParentArea(Scene& scene, SceneObject* childButton = nullptr);

// The accepted years of birth: today's year (by the engine's clock) minus the oldest and the
// youngest grown-up age in the settings (100 and 18 when not set or not sensible).
ParentGateYears parentGateYears(Engine& engine);

}  // namespace tl
