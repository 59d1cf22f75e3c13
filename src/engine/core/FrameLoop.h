#pragma once

#include <chrono>
#include <functional>

namespace tl {

class Engine;

// Drives an engine from the wall clock, one frame per call: poll the platform's events, then step
// the engine by the time that has passed. A desktop build calls `run()`; a browser build calls
// `runOne()` from the page's own frame callback (emscripten_set_main_loop), where pacing is the
// browser's. The engine's own last frame step does the pacing where it is on.
class FrameLoop {
  public:
    // Reads the platform's events into the engine; false when the user closed the window.
    using Poll = std::function<bool(Engine&)>;
    // Game time follows the wall clock, but a stall (a dragged window) never jumps it further.
    static constexpr double kMaxFrameTime = 0.1;

    FrameLoop(Engine& engine, Poll poll);

    // One frame; false once the run is over (the window closed or the engine quit).
    bool runOne();
    // Frames until the run is over; then the engine quits.
    void run();

  private:
    Engine& engine_;
    Poll poll_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace tl
