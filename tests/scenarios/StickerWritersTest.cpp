// The sticker book on one data directory written by more than one copy of the game, and on one
// that cannot be written at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Files.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"
#include "scenarios/Family.h"
#include "scenarios/RunnerProcess.h"
#include "support/BuildPaths.h"
#include "support/ChildProcess.h"
#include "support/OpenedStore.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

struct Record {
    int sprite = -1;
    float x = 0, y = 0;
    bool whole = false;  // all four keys are there
};

// The book as the store holds it: the count and every record up to one past it.
std::pair<int, std::vector<Record>> readBook(const fs::path& data) {
    OpenedStore store(data);
    const PrefStore& prefs = store.prefs;
    const int count = prefs.getInt("numberOfStickers", 0);
    std::vector<Record> records;
    for (int i = 1; i <= count + 1; ++i) {
        const std::string n = std::to_string(i);
        Record r;
        r.whole = prefs.hasKey("savedStickerListNumber" + n) && prefs.hasKey("savedSticker" + n + "x") &&
                  prefs.hasKey("savedSticker" + n + "y") && prefs.hasKey("savedSticker" + n + "z");
        r.sprite = prefs.getInt("savedStickerListNumber" + n, -1);
        r.x = prefs.getFloat("savedSticker" + n + "x");
        r.y = prefs.getFloat("savedSticker" + n + "y");
        records.push_back(r);
    }
    return {count, records};
}

// The data folder and every folder in it writable again, so the test's folder can be removed.
void openUp(const fs::path& data) {
    ::chmod(data.c_str(), 0755);
    for (const auto& f : fs::recursive_directory_iterator(data))
        if (f.is_directory()) ::chmod(f.path().c_str(), 0755);
}

bool logged(const fs::path& trace, const std::string& text) {
    const auto lines = loggedLines(trace);
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The book of the family's first child (the data folder's own store), or of a second child (a
// store of its own beside it): each is as safe as the other.
class StickerWriters : public ::testing::TestWithParam<int> {
  protected:
    // The data folder, with a second child in it when the book is theirs.
    fs::path makeData(const fs::path& data) {
        if (GetParam() == 1) {
            EXPECT_TRUE(addChild(data, 2, "Zo\u00eb"));
        }
        return data;
    }
    fs::path bookDir(const fs::path& data) const { return childStore(data, GetParam()); }
    std::vector<std::string> withChild(std::vector<std::string> args) const {
        args.insert(args.end(), {"--child", std::to_string(GetParam())});
        return args;
    }
};

// Two copies of the game open the book on one data directory at the same time and take turns
// placing stickers, each at a place of its own. Each copy began its visit with the same count,
// so a copy that numbered its records from that count would write over the other's.
TEST_P(StickerWriters, TwoCopiesOnOneBookKeepEveryPlacement) {
    constexpr int kEach = 10;
    TempDir dir;
    const fs::path data = makeData(dir.path() / "book");
    const fs::path traces[2] = {dir.path() / "first.jsonl", dir.path() / "second.jsonl"};
    RunnerProcess first(
        withChild({"--scene", "StickerScene", "--data-dir", data.string(), "--trace", traces[0].string()}));
    RunnerProcess second(
        withChild({"--scene", "StickerScene", "--data-dir", data.string(), "--trace", traces[1].string()}));
    RunnerProcess* copies[2] = {&first, &second};
    for (RunnerProcess* c : copies) {
        c->send("frames 1");
        c->dump();  // the visit has begun: the book is open in both
    }
    std::set<std::pair<long, long>> placed;  // in hundredths of a world unit
    const auto key = [](float x, float y) { return std::pair{std::lround(x * 100), std::lround(y * 100)}; };
    for (int k = 0; k < kEach; ++k) {
        for (int c = 0; c < 2; ++c) {
            const float x = -7.0f + 1.25f * static_cast<float>(k), y = c == 0 ? 2.5f : 0.5f;
            copies[c]->send("drag sticker" + std::to_string(1 + k % 4) + " " + std::to_string(x) + " " +
                            std::to_string(y));
            copies[c]->dump();  // the placement is made before the other copy's next one
            placed.insert(key(x, y));
        }
    }
    for (RunnerProcess* c : copies) {
        c->send("quit");
        EXPECT_EQ(c->finish(), 0);
    }

    const auto [count, records] = readBook(bookDir(data));
    EXPECT_EQ(count, 2 * kEach);
    if (GetParam() != 0) {
        EXPECT_EQ(readBook(data).first, 0) << "the first child's book stays empty";
    }
    std::set<std::pair<long, long>> stored;
    for (int i = 0; i < count && i < static_cast<int>(records.size()); ++i) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        EXPECT_TRUE(records[static_cast<size_t>(i)].whole);
        EXPECT_GE(records[static_cast<size_t>(i)].sprite, 1);
        stored.insert(key(records[static_cast<size_t>(i)].x, records[static_cast<size_t>(i)].y));
    }
    EXPECT_EQ(stored, placed) << "every placement of both copies has a record of its own";
    EXPECT_FALSE(records.back().whole) << "nothing lies beyond the count";
    for (const fs::path& t : traces) EXPECT_FALSE(logged(t, "sticker not saved"));
}

// A data directory that can only be read: the book still shows what it holds, and a placement says
// it was not saved instead of seeming to succeed.
TEST_P(StickerWriters, AReadOnlyBookShowsItsStickersAndSavesNothing) {
    TempDir dir;
    const fs::path data = makeData(dir.path() / "book");
    const fs::path book = bookDir(data);
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    {
        std::ofstream(dir.path() / "place.txt") << "frames 1\ntap sticker1\ntap sticker2\nframes 1\nquit\n";
        ChildProcess place =
            RunnerProcess::quiet(withChild({"--scene", "StickerScene", "--data-dir", data.string(),
                                            "--script", (dir.path() / "place.txt").string()}));
        ASSERT_EQ(place.wait().status, 0);
    }
    ASSERT_EQ(readBook(book).first, 2);
    // The game closed the book cleanly: its log and shared-memory files are gone.
    ASSERT_FALSE(fs::exists(book / "tapalong.db-wal"));
    ASSERT_FALSE(fs::exists(book / "tapalong.db-shm"));

    // Without write permission on the book's folder and file. File permissions do not hold back the
    // superuser, so then the game runs as the unprivileged user, who may not enter the folders above
    // the build: it runs a copy of the game and its assets in this test's folder, with a home there.
    const bool root = geteuid() == 0;
    fs::path game = builtGame();
    std::vector<std::string> as;
    if (root) {
        const fs::path copy = dir.path() / "game";
        fs::create_directories(copy);
        fs::copy(builtAssets(), copy / "assets", fs::copy_options::recursive);
        fs::copy_file(game, copy / game.filename());
        game = copy / game.filename();
        for (const auto& e : fs::recursive_directory_iterator(copy))
            ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
        ::chmod(copy.c_str(), 0755);
        ::chmod(game.c_str(), 0755);
        fs::create_directories(dir.path() / "home");
        ::chmod((dir.path() / "home").c_str(), 0777);
        as = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
              "--clear-groups",   "/usr/bin/env",  "HOME=" + (dir.path() / "home").string()};
        // A sanitizer build's leak suppressions are read from the checkout: that user reads a copy.
        const std::string key = "suppressions=";
        if (const char* lsan = std::getenv("LSAN_OPTIONS");
            lsan && std::string(lsan).find(key) != std::string::npos) {
            std::string options = lsan;
            const size_t from = options.find(key) + key.size(),
                         to = std::min(options.find(':', from), options.size());
            const fs::path supp = copy / "lsan.supp";
            fs::copy_file(options.substr(from, to - from), supp);
            ::chmod(supp.c_str(), 0644);
            as.push_back("LSAN_OPTIONS=" + options.replace(from, to - from, supp.string()));
        }
    }
    for (const fs::path& p : {dir.path(), data, out}) ::chmod(p.c_str(), p == out ? 0777 : 0755);
    for (const auto& f : fs::recursive_directory_iterator(data))
        ::chmod(f.path().c_str(), f.is_directory() ? 0555 : 0444);
    ::chmod(data.c_str(), 0555);
    if (root) {
        std::vector<std::string> probe = as;
        probe.insert(probe.end(), {"/usr/bin/test", "-x", game.string()});
        if (ChildProcess(probe).wait().status != 0) {
            openUp(data);
            GTEST_SKIP() << "the unprivileged user (65534) cannot start " << game
                         << " (setpriv is missing, or a folder on its way is closed to others; a TMPDIR "
                            "others may enter lets this test run)";
        }
    }
    const fs::path dump = out / "start.json", trace = out / "trace.jsonl", script = out / "place.txt";
    std::ofstream(script) << "frames 1\ndump " << dump.string() << "\ntap sticker3\nframes 1\nquit\n";
    ::chmod(script.c_str(), 0644);
    std::vector<std::string> run = as;
    run.insert(run.end(),
               {game.string(), "--headless", "--scene", "StickerScene", "--child", std::to_string(GetParam()),
                "--data-dir", data.string(), "--script", script.string(), "--trace", trace.string()});
    const fs::path errors = dir.path() / "errors.txt";
    const int status = ChildProcess(run, {.errorsTo = errors}).wait().status;
    openUp(data);  // so the folder can be removed
    ASSERT_EQ(status, 0) << (root ? "run as 65534: " : "") << game << "\n"
                         << readWholeFile(errors).value_or("");

    std::ifstream in(dump);
    const auto shown = nlohmann::json::parse(in);
    int restored = 0;
    for (const auto& o : shown["objects"]) restored += o["path"] == "Sticker" && o["active"];
    EXPECT_EQ(restored, 2) << "the stickers of earlier visits are in the book";
    EXPECT_TRUE(logged(trace, "sticker not saved"));
    EXPECT_EQ(readBook(book).first, 2);
}

INSTANTIATE_TEST_SUITE_P(, StickerWriters, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "FirstChild" : "SecondChild"; });

}  // namespace
}  // namespace tl::test
