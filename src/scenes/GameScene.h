#pragma once

namespace tl {

class Scene;

void buildGameScene(Scene& scene);

}  // namespace tl
