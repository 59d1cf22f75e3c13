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

// A slow breathing bob, for as long as the mascot waits; t in seconds, repeats every 2 s.
MascotPose idleBob(float t);
// Crouch (squash), leap (stretch), land (squash) and settle, over the duration.
MascotPose happyJump(float t, float duration);
// The head droops and shakes side to side, the shake fading out over the duration.
MascotPose sadShake(float t, float duration);

}  // namespace tl
