#pragma once

namespace tl {

class Engine;
class Scene;

struct ParentGateYears {
    int oldest;
    int latest;
};

// The grown-ups' corner of a screen: the settings button, the settings, credits and rate panels
// and the parent gate above them all.
void buildParentArea(Scene& scene);

// The accepted years of birth: today's year (by the engine's clock) minus the oldest and the
// youngest grown-up age in the settings (100 and 18 when not set or not sensible).
ParentGateYears parentGateYears(Engine& engine);

}  // namespace tl
