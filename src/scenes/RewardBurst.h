#pragma once

namespace tl {

class Scene;
class SceneObject;

// The reward burst of a scene: an inactive, pooled template "Burst" (stars, confetti, sequins and
// sparkles in the game's colours, about a second long) and the "ParticleManager" that plays it at
// the point of every "OnParticle". Returns the template.
SceneObject& addRewardBurst(Scene& scene);

}  // namespace tl
