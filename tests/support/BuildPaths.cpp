#include "support/BuildPaths.h"

namespace tl::test {

namespace fs = std::filesystem;

namespace {
// The build's top folder: the test binaries sit TAPALONG_BUILD_FROM_TESTS below it.
const fs::path& buildRoot() {
    static const fs::path root =
        (fs::read_symlink("/proc/self/exe").parent_path() / TAPALONG_BUILD_FROM_TESTS).lexically_normal();
    return root;
}
}  // namespace

fs::path builtGame() {
    return buildRoot() / TAPALONG_GAME_FILE;
}

fs::path builtSeventhGame() {
    return buildRoot() / "tapalong_seventh_game";
}

fs::path builtAssets() {
    return buildRoot() / "assets";
}

}  // namespace tl::test
