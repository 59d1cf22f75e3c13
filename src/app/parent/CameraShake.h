#pragma once

#include "engine/base/Vec3.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

// A sideways shake of its own object on "OnsetShake". Nothing in the app publishes it (the gate
// shakes itself on "OnShakeParent"); it sits on the gate for a shake that wants no gate logic.
class CameraShake : public ComponentOf<CameraShake> {
  public:
    float ShakeTime = 0.5f;
    int vibration = 100;
    Vec3 positionVibrate{1, 0, 0};

    void onCreate() override;
    void OnsetShake(const BusMessage& message);
};

}  // namespace tl
