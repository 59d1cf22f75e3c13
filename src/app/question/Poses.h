#pragma once

namespace tl {

// How far a mascot's picture is moved (world units), scaled and turned (degrees, counter-
// clockwise) from where it stands. Kept apart from the renderer so scenes can map it onto
// whatever draws the mascot.
struct MascotPose {
    float offsetY = 0.0f;
    float offsetX = 0.0f;
    float scale = 1.0f;
    float angle = 0.0f;
};

// Each state starts and ends at rest, so switching between them never jumps.

// How long one breath of the idle bob and the rest after it take, in seconds.
inline constexpr float kIdleBreath = 2.0f;
inline constexpr float kIdlePeriod = 4.4f;
// A slow breathing bob, for as long as the mascot waits; t in seconds: a breath, then still until
// the next one (nothing on screen moves, so nothing is redrawn), every kIdlePeriod.
MascotPose idleBob(float t);
// Crouch (squash), leap (stretch), land (squash) and settle, over the duration.
MascotPose happyJump(float t, float duration);
// The head droops and shakes side to side, the shake fading out over the duration.
MascotPose sadShake(float t, float duration);
// Listening: leans in with the head cocked to one side, holds it, and straightens up at the end.
MascotPose listenTilt(float t, float duration);

}  // namespace tl
