#pragma once

namespace tl {

class Engine;
class FrameLoop;

// Runs the loop's frames until the run is over, the way the platform wants them run: the desktop
// loops here and returns; the browser calls each frame itself and this never returns (the caller's
// stack frame, which owns the engine and the loop, stays for as long as the page runs).
void runFrames(Engine& engine, FrameLoop& loop);

}  // namespace tl
