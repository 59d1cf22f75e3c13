/*
 * Returns the version text the build passes in as TAPALONG_VERSION.
 */
#include "engine/platform/AppVersion.h"

#ifndef TAPALONG_VERSION
#error "the build passes TAPALONG_VERSION"
#endif

namespace tl {

const char* appVersion() {
    return TAPALONG_VERSION;
}

}  // namespace tl
