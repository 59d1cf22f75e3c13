#include "engine/base/DataSync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tl {

void syncDataDir() {
#ifdef __EMSCRIPTEN__
    // The page coalesces overlapping requests into one IndexedDB write (web/tapalong-page.js).
    EM_ASM({
        if (Module.tapalongSyncData) Module.tapalongSyncData();
    });
#endif
}

}  // namespace tl
