#include "app/parent/CameraShake.h"

#include "app/contracts/Messages.h"
#include "engine/core/Engine.h"

namespace tl {

void CameraShake::onCreate() {
    engine().bus().subscribe(msg::OnsetShake, Handler::of<&CameraShake::OnsetShake>(this), true);
}

void CameraShake::onDisable() {
    engine().bus().unsubscribe(msg::OnsetShake, Handler::of<&CameraShake::OnsetShake>(this), true);
}

void CameraShake::OnsetShake(const BusMessage&) {
    engine().tweener().shake(object(), ShakeTime, positionVibrate, vibration, 0.0f);
}

}  // namespace tl
