// The desktop's threads (engine/base/Threads.h).
#include "engine/base/Threads.h"

namespace tl {

bool backgroundThreads() {
    return true;
}

}  // namespace tl
