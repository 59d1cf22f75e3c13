// The desktop's data directory (engine/base/DataSync.h): files go straight to disk.
#include "engine/base/DataSync.h"

namespace tl {

void syncDataDir() {}

}  // namespace tl
