#pragma once

namespace tl {

// The app's version text, the project version of the build ("0.1.0").
const char* appVersion();

}  // namespace tl
