/*
 * Ignores every request, so callers need no platform check.
 */
#include "engine/platform/AssetPacks.h"

namespace tl {

void requestAssetPack(Engine&, const std::string&) {}

}  // namespace tl
