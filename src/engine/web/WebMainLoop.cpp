// The browser's frame loop (engine/platform/MainLoop.h): the page's.
#include "engine/core/FrameLoop.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/MainLoop.h"
#include "engine/web/WebPage.h"

namespace tl {

void runFrames(Engine& engine) {
    // Kept off this function's stack frame: leaving it for the browser's main loop unwinds the
    // frames below the caller's, and the page's frames would then run over the loop.
    static FrameLoop loop(engine, pumpEvents);
    web::runMainLoop(engine, loop);
}

}  // namespace tl
