// The browser's frame loop (engine/platform/MainLoop.h): the page's.
#include "engine/platform/MainLoop.h"
#include "engine/web/WebPage.h"

namespace tl {

void runFrames(Engine& engine, FrameLoop& loop) {
    web::runMainLoop(engine, loop);
}

}  // namespace tl
