/*
 * Instantiates the burst template at the point each particle message carries; a message without a
 * point is logged and dropped.
 */
#include "app/rewards/ParticleManager.h"

#include "app/contracts/Messages.h"
#include "app/rewards/GameObjectUtil.h"
#include "engine/core/Engine.h"

namespace tl {

void ParticleManager::onCreate() {
    subscribe<&ParticleManager::OnParticle>(msg::OnParticle);
}

void ParticleManager::onDisable() {
    // This empties the pools of the whole engine, including those of other templates.
    GameObjectUtil::clearAll(engine());
}

void ParticleManager::OnParticle(const BusMessage& message) {
    if (!prefabs) return;
    if (!std::holds_alternative<Vec3>(message.data)) {
        engine().log("OnParticle without a point");
        return;
    }
    GameObjectUtil::Instantiate(*prefabs, message.asPoint());
}

}  // namespace tl
