#pragma once

namespace tl {

class Engine;

// Runs the window's frames, each reading the window's events first (EventPump), until the run is
// over, the way the platform wants them run: the desktop loops here and returns; the browser calls
// each frame itself and this never returns (the caller's stack frame, which owns the engine, stays
// for as long as the page runs).
void runFrames(Engine& engine);

}  // namespace tl
