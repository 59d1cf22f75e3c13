/*
 * Switches a pooled object on and off and passes both events on to its IRecyle components,
 * gathered in onCreate. The pool calls Restart; once the particle effect has stopped, onFrame goes
 * through GameObjectUtil::Destroy, which calls Shutdown and leaves the object inactive for reuse.
 */
#include "app/rewards/RecycleGameObject.h"

#include "app/rewards/GameObjectUtil.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace tl {

void RecycleGameObject::onCreate() {
    recycleComponents.clear();
    for (const auto& c : object().components())
        if (auto* r = dynamic_cast<IRecyle*>(c.get())) recycleComponents.push_back(r);
}

void RecycleGameObject::Restart() {
    // The object is active before its components restart; in Shutdown it is already inactive when
    // they are told.
    object().setActive(true);
    for (IRecyle* r : recycleComponents) r->Restart();
}

void RecycleGameObject::Shutdown() {
    object().setActive(false);
    for (IRecyle* r : recycleComponents) r->Shutdown();
}

void RecycleGameObject::ClearRecycle() {
    engine().log("clear recycle");
}

void RecycleGameObject::onFrame() {
    const auto* effect = object().get<ParticleEffect>();
    if (!effect) {
        // Without an effect the copy could never be returned; say so once rather than every frame.
        if (!warned_) engine().log("RecycleGameObject on " + object().name() + " has no particle effect");
        warned_ = true;
        return;
    }
    if (effect->isStopped()) GameObjectUtil::Destroy(object());
}

}  // namespace tl
