#pragma once

namespace tl {

class Scene;

void buildLevelScreen(Scene& scene);
// The objects kept for the whole run (the chosen level, the button sound, the music), made by the
// first scene that opens; later copies remove themselves.
void createAppObjects(Scene& scene);

}  // namespace tl
