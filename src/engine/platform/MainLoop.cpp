// The desktop's frame loop (MainLoop.h).
#include "engine/platform/MainLoop.h"

#include "engine/core/FrameLoop.h"
#include "engine/platform/EventPump.h"

namespace tl {

void runFrames(Engine& engine) {
    FrameLoop(engine, pumpEvents).run();
}

}  // namespace tl
