// The desktop's frame loop (MainLoop.h).
#include "engine/platform/MainLoop.h"

#include "engine/core/FrameLoop.h"

namespace tl {

void runFrames(Engine&, FrameLoop& loop) {
    loop.run();
}

}  // namespace tl
