#pragma once

namespace tl {

class Scene;

// "WhoIsPlaying": a big picture per child, the name under it; a tap plays as that child.
void buildWhoIsPlaying(Scene& scene);

}  // namespace tl
