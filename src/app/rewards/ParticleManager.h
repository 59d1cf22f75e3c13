#pragma once

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class SceneObject;

// Plays the scene's burst at the point of every "OnParticle".
class ParticleManager : public ComponentOf<ParticleManager> {
  public:
    // The burst template; it carries a RecycleGameObject and a particle effect, so bursts are pooled.
    SceneObject* prefabs = nullptr;

    void onCreate() override;
    void onDisable() override;
    void OnParticle(const BusMessage& message);
};

}  // namespace tl
