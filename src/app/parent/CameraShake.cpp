/*
 * Passes the public tuning fields to the engine's tweener on each shake message, so a changed
 * value applies from the next shake.
 */
#include "app/parent/CameraShake.h"

#include "app/contracts/Messages.h"
#include "engine/core/Engine.h"

namespace tl {

void CameraShake::onCreate() {
    subscribe<&CameraShake::OnsetShake>(msg::OnsetShake);
}

void CameraShake::OnsetShake(const BusMessage&) {
    engine().tweener().shake(object(), ShakeTime, positionVibrate, vibration, 0.0f);
}

}  // namespace tl
