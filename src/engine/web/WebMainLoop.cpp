// The browser's frame loop (engine/platform/MainLoop.h): the page's.
#include "engine/core/FrameLoop.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/MainLoop.h"
#include "engine/web/WebPage.h"

namespace tl {

void runFrames(Engine& engine) {
    FrameLoop loop(engine, pumpEvents);
    web::runMainLoop(engine, loop);  // never returns: the loop lives as long as the page
}

}  // namespace tl
