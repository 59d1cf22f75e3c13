#pragma once

#include <string>

namespace tl {

class Engine;

// Where the assets arrive in parts: the browser fetches a part (a language's clips, "lang-ca")
// only when it is asked for, with the page's loading bar, and the engine indexes its files once
// they are in. On the desktop every part ships together and asking does nothing.
void requestAssetPack(Engine& engine, const std::string& name);

}  // namespace tl
