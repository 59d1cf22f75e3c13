#pragma once

#include <string>
#include <vector>

namespace tl {

class Scene;

void buildStickerScene(Scene& scene);
// The sticker pictures under sprites/stickers/, in the order that gives each its identity.
const std::vector<std::string>& stickerNames();

}  // namespace tl
