// The browser's data directory (engine/base/DataSync.h): it lives in memory and the page copies it
// to IndexedDB.
#include <emscripten.h>

#include "engine/base/DataSync.h"

namespace tl {

void syncDataDir() {
    // The page coalesces overlapping requests into one IndexedDB write (web/tapalong-page.js).
    EM_ASM({
        if (Module.tapalongSyncData) Module.tapalongSyncData();
    });
}

}  // namespace tl
