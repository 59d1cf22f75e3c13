#include "app/question/Poses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tl {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

constexpr float kBobHeight = 0.08f;
constexpr float kBreath = 0.015f;

constexpr float kJumpHeight = 0.9f;
constexpr float kCrouchEnd = 0.2f;  // fractions of the jump
constexpr float kLandAt = 0.75f;
constexpr float kSquash = 0.12f;
constexpr float kStretch = 0.1f;

constexpr float kShakeAngle = 12.0f;
constexpr float kShakeSway = 0.08f;
constexpr float kShakesPerSecond = 2.0f;  // the same pace for any duration
constexpr float kDroop = 0.15f;

constexpr float kListenAngle = 9.0f;
constexpr float kListenLean = 0.12f;
constexpr float kListenIn = 0.3f;  // seconds to lean in, and to straighten up again

// Progress through a state in 0..1; 1 for an empty one, so it ends at rest.
float progress(float t, float duration) {
    return duration > 0.0f ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
}

// 0 -> 1 with a gentle start and end.
float applySmooth(float u) {
    return u * u * (3.0f - 2.0f * u);
}

// 0 -> 1 -> 0 over u in 0..1.
float hump(float u) {
    return std::sin(std::numbers::pi_v<float> * std::clamp(u, 0.0f, 1.0f));
}

}  // namespace

MascotPose idleBob(float t) {
    const float inPeriod = std::fmod(std::max(t, 0.0f), kIdlePeriod);
    if (inPeriod >= kIdleBreath) return {};
    const float phase = kTwoPi * inPeriod / kIdleBreath;
    return {.offsetY = kBobHeight * 0.5f * (1.0f - std::cos(phase)),
            .scale = 1.0f + kBreath * 0.5f * (1.0f - std::cos(phase))};
}

MascotPose happyJump(float t, float duration) {
    const float u = progress(t, duration);
    if (u < kCrouchEnd) return {.scale = 1.0f - kSquash * hump(u / kCrouchEnd)};
    if (u < kLandAt) {
        const float air = (u - kCrouchEnd) / (kLandAt - kCrouchEnd);
        // Stretched on the way up, back to normal at the top and on the way down.
        const float stretch = air < 0.5f ? kStretch * hump(air * 2.0f) : 0.0f;
        return {.offsetY = kJumpHeight * 4.0f * air * (1.0f - air), .scale = 1.0f + stretch};
    }
    return {.scale = 1.0f - kSquash * hump((u - kLandAt) / (1.0f - kLandAt))};
}

MascotPose sadShake(float t, float duration) {
    const float u = progress(t, duration);
    const float envelope = 1.0f - u;
    const float swing = std::sin(kTwoPi * kShakesPerSecond * u * duration) * envelope;
    return {.offsetY = -kDroop * hump(u), .offsetX = kShakeSway * swing, .angle = kShakeAngle * swing};
}

MascotPose listenTilt(float t, float duration) {
    const float in = std::clamp(t / kListenIn, 0.0f, 1.0f);
    const float out = std::clamp((duration - t) / kListenIn, 0.0f, 1.0f);
    const float k = applySmooth(std::min(in, out));
    return {.offsetY = -0.04f * k,
            .offsetX = kListenLean * k,
            .scale = 1.0f + 0.03f * k,
            .angle = -kListenAngle * k};
}

}  // namespace tl
