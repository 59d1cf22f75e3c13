/*
 * Steps the engine by the wall time since the last frame, until polling or the engine ends the
 * run.
 */
#include "engine/core/FrameLoop.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace tl {

FrameLoop::FrameLoop(Engine& engine, Poll poll)
    : engine_(engine), poll_(std::move(poll)), last_(std::chrono::steady_clock::now()) {}

bool FrameLoop::runOne() {
    if (engine_.quitting()) return false;
    if (poll_ && !poll_(engine_)) return false;
    const auto now = std::chrono::steady_clock::now();
    // After a 2.5 s stall the step is 0.1 s; the rest is dropped, as last_ moves to now.
    const double dt = std::min(std::chrono::duration<double>(now - last_).count(), kMaxFrameTime);
    last_ = now;
    engine_.step(dt);
    return !engine_.quitting();
}

void FrameLoop::run() {
    while (runOne()) {
    }
    engine_.quit();
}

}  // namespace tl
