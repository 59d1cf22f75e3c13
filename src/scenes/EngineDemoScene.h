#pragma once

namespace tl {

class Scene;

void buildEngineDemoScene(Scene& scene);

}  // namespace tl
