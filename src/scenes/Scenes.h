#pragma once

#include <string>

namespace tl {

class Engine;

// Registers every scene of the build with its builder; the one explicit list of scenes.
void registerScenes(Engine& engine);
// The scene the app opens first.
std::string firstScene();

}  // namespace tl
