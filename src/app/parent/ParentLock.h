#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Vec3.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class AudioSource;
class InputField;
class SceneObject;

// The parent gate: everything that leaves the app asks it first with "PARENTGATE" and a
// destination key. It asks for a year of birth and, on a year inside the accepted range,
// publishes that destination's answer; any other entry shakes the panel and closes it.
class ParentLock : public ComponentOf<ParentLock> {
  public:
    // What a typed text amounts to.
    enum class Verdict { Accepted, Unreadable, OutOfRange };
    // Whole text as a 32-bit decimal integer (white space around, an optional sign), exactly
    // four characters long, inside [oldest, latest].
    static Verdict judgeYear(std::string_view text, int oldest, int latest);
    // Whole text as a 32-bit decimal integer with optional white space around and a sign.
    static std::optional<int> parseInt(std::string_view text);

    SceneObject* popUpPanel = nullptr;
    InputField* textInput = nullptr;
    AudioSource* audioPlayer = nullptr;
    int oldestYear = 0;
    int validYear = 0;
    bool AndroidParentGate = true;
    std::optional<std::string> goingTo;
    float ShakeTime = 0.5f;
    int vibration = 100;
    Vec3 positionVibrate{1, 0, 0};

    void onEnable() override;
    void onStart() override;

    void checkYearBirth();
    void closeTapped();

    void OnShowParentGate(const BusMessage& message);
    void OnHideParentGate(const BusMessage& message);
    void OnShakeParent(const BusMessage& message);
    void parentGateApproved();
    void closeParent();

  private:
    Vec3 restPosition_;  // where the panel sits when it is not shaking
};

}  // namespace tl
