#pragma once

#include <filesystem>

namespace tl::test {

// The game and its assets of the build these tests belong to, found from where the running test
// binary is rather than from where it was built: a build copied elsewhere tests itself.
std::filesystem::path builtGame();
std::filesystem::path builtAssets();

}  // namespace tl::test
