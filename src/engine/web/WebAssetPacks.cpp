// The browser's asset parts (engine/platform/AssetPacks.h): the page fetches a part and writes its
// files under /assets; the frame loop then indexes the assets again (WebPage.cpp).
#include <emscripten.h>

#include "engine/platform/AssetPacks.h"

namespace {

EM_JS(void, tapalong_need_pack, (const char* name), {
    if (Module.tapalongNeedPack) Module.tapalongNeedPack(UTF8ToString(name));
});

}  // namespace

namespace tl {

void requestAssetPack(Engine&, const std::string& name) {
    tapalong_need_pack(name.c_str());
}

}  // namespace tl
