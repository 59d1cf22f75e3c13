#pragma once

#include <filesystem>

namespace tl::test {

// The game and its assets of the build these tests belong to, found from where the running test
// binary is rather than from where it was built: a build copied elsewhere tests itself.
std::filesystem::path builtGame();
// The game built with a seventh game in its table (tests/seventh), beside the game.
std::filesystem::path builtSeventhGame();
std::filesystem::path builtAssets();

}  // namespace tl::test
