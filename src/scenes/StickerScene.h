#pragma once

namespace tl {

class Scene;

void buildStickerScene(Scene& scene);

}  // namespace tl
