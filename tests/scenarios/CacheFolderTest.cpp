#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "scenarios/RunnerProcess.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) names.insert(fs::relative(it->path(), dir).string());
    return names;
}

size_t pictures(const std::set<std::string>& files) {
    size_t n = 0;
    for (const std::string& f : files) n += f.rfind("pictures/", 0) == 0 && f.ends_with(".px");
    return n;
}

// A game played to a drawn question keeps the child's store in the data folder and nothing else
// there; the pictures it rasterised go to the user's cache folder ($XDG_CACHE_HOME/tapalong), and
// are made again when that folder is gone.
TEST(CacheFolder, PicturesGoToTheCacheFolderAndTheDataFolderHoldsOnlyTheStore) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    ASSERT_TRUE(xdg && *xdg) << "the scenario tests give every game a cache folder of their own";
    const fs::path cache = fs::path(xdg) / "tapalong";
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const std::string script =
        "frames 3\ntap LevelButton0\nframes 15\nscreenshot " + (dir.path() / "q.png").string() + "\nquit\n";
    for (int run = 0; run < 2; ++run) {
        fs::remove_all(cache);
        std::string err;
        ASSERT_EQ(RunnerProcess::runScript(script, {"--data-dir", data.string()}, &err), 0) << err;
        const std::set<std::string> kept = filesIn(data);
        EXPECT_TRUE(kept.count("tapalong.db")) << "run " << run;
        for (const std::string& f : kept)
            EXPECT_EQ(f.rfind("tapalong.db", 0), 0u) << f << " is not the child's data (run " << run << ")";
        EXPECT_GT(pictures(filesIn(cache)), 5u)
            << "the drawn pictures are kept in " << cache << " (run " << run << ")";
    }
    // --cache-dir puts them elsewhere, and then nowhere else.
    fs::remove_all(cache);
    const fs::path other = dir.path() / "other-cache";
    std::string err;
    ASSERT_EQ(
        RunnerProcess::runScript(script, {"--data-dir", data.string(), "--cache-dir", other.string()}, &err),
        0)
        << err;
    EXPECT_GT(pictures(filesIn(other)), 5u);
    EXPECT_FALSE(fs::exists(cache));
}

}  // namespace
}  // namespace tl::test
