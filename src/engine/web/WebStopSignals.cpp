// The page's stop signals (engine/headless/StopSignals.h): a page gets none, so a run is never
// stopped this way.
#include "engine/headless/StopSignals.h"

namespace tl::stopSignals {

void install() {}

int received() {
    return 0;
}

void reading(bool) {}

}  // namespace tl::stopSignals
