#pragma once

namespace tl {

class Scene;

void buildLevelScreen(Scene& scene);

}  // namespace tl
