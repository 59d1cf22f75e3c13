// The browser's threads (engine/base/Threads.h): the page runs on one.
#include "engine/base/Threads.h"

namespace tl {

bool backgroundThreads() {
    return false;
}

}  // namespace tl
