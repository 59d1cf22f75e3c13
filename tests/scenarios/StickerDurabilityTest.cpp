#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>

#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"
#include "scenarios/Family.h"
#include "scenarios/RunnerProcess.h"
#include "support/OpenedStore.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The game on the sticker scene of the family's child `child`, its output thrown away.
ChildProcess startBook(const fs::path& data, const fs::path& script, int child) {
    return RunnerProcess::quiet({"--scene", "StickerScene", "--data-dir", data.string(), "--script",
                                 script.string(), "--child", std::to_string(child)});
}

struct Book {
    int count = 0;
    std::string problem;  // empty when every record is whole and none lies beyond the count
};

// Reads the book as the game will: the count, every record it points at, and nothing after it.
Book readBook(const fs::path& data) {
    OpenedStore store(data);
    const PrefStore& prefs = store.prefs;
    Book b;
    b.count = prefs.getInt("numberOfStickers", 0);
    for (int i = 1; i <= b.count + 1; ++i) {
        const std::string keys[] = {
            "savedStickerListNumber" + std::to_string(i), "savedSticker" + std::to_string(i) + "x",
            "savedSticker" + std::to_string(i) + "y", "savedSticker" + std::to_string(i) + "z"};
        for (const auto& k : keys) {
            const bool want = i <= b.count;
            if (prefs.hasKey(k) != want)
                b.problem =
                    (want ? "missing " : "beyond the count: ") + k + " with count " + std::to_string(b.count);
        }
        if (i <= b.count) {
            const int index = prefs.getInt(keys[0], -1);
            if (index < 1 || index > 24)
                b.problem = "record " + std::to_string(i) + " has index " + std::to_string(index);
        }
    }
    for (const auto& line : store.log.lines())
        if (line.find("unreadable") != std::string::npos) b.problem = line;
    return b;
}

// How many stickers of earlier visits a dump shows, or -1 if the dump was cut short by the kill.
int restoredInDump(const fs::path& file) {
    std::ifstream in(file);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return -1;
    int n = 0;
    for (const auto& o : j["objects"]) n += o["path"] == "Sticker" && o["active"];
    return n;
}

// The book of the family's first child (the data folder's own store), or of a second child (a
// store of its own beside it).
class StickerDurability : public ::testing::TestWithParam<int> {};

// Placements are killed at random moments, over and over: after each kill the book holds whole
// placements only, and the next start shows exactly the placements the book counts.
TEST_P(StickerDurability, AKillAtAnyMomentLeavesWholePlacementsOnly) {
    const int child = GetParam();
    // Taps of one frame each: all of them fit in the 3 s before the book goes back to the level screen.
    constexpr int kRounds = 10, kPerRun = 4 * kRounds;
    TempDir dir;
    const fs::path data = dir.path() / "data";
    if (child == 1) {
        ASSERT_TRUE(addChild(data, 3, ""));
    }
    const fs::path bookDir = childStore(data, child);
    const fs::path script = dir.path() / "place.txt";
    const fs::path dump = dir.path() / "start.json";
    {
        std::ofstream s(script);
        s << "frames 1\ndump " << dump.string() << "\n";
        for (int round = 0; round < kRounds; ++round)
            for (int k = 1; k <= 4; ++k) s << "tap sticker" << k << "\n";
        s << "quit\n";
    }

    // One run to its end tells how long the start takes on this machine: the dump is written on
    // the first frame, before the placements.
    auto placing = Clock::duration::zero();
    {
        ChildProcess first = startBook(data, script, child);
        if (first.watch([&] { return fs::exists(dump); }, std::chrono::seconds(60)))
            placing = Clock::now() - first.started();
        ASSERT_EQ(first.wait().status, 0);
    }
    const auto us = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    };
    Book book = readBook(bookDir);
    ASSERT_EQ(book.problem, "");
    ASSERT_EQ(book.count, kPerRun);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Every fourth kill lands in the start. The others wait, watching the book from this process,
    // until a random number of placements is in, then strike within the next few milliseconds: in
    // the middle of the next placement or between two, however fast or slow the machine is today.
    std::uniform_int_distribution<long> inStart(0, us(placing));
    std::uniform_int_distribution<int> afterPlacements(1, kPerRun - 2);
    std::uniform_int_distribution<long> thenWithin(0, 4000);
    int killedMidway = 0, checkedStarts = 0;
    std::string rounds;  // what each round did, to read when an expectation fails
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(dump);
        const int before = book.count;
        ChildProcess game = startBook(data, script, child);
        bool ended = false;
        if (round % 4 == 0) {
            ended = game.killWhen([] { return true; }, std::chrono::microseconds(inStart(rng)));
        } else {
            OpenedStore watch(bookDir);
            const int target = before + afterPlacements(rng);
            ended = game.killWhen([&] { return watch.prefs.getInt("numberOfStickers", 0) >= target; },
                                  std::chrono::microseconds(thenWithin(rng)));
        }

        book = readBook(bookDir);
        ASSERT_EQ(book.problem, "");
        EXPECT_GE(book.count, before) << "a kill never takes away what was placed before";
        EXPECT_LE(book.count, before + kPerRun);
        if (book.count > before && book.count < before + kPerRun) ++killedMidway;
        rounds += " +" + std::to_string(book.count - before) + (ended ? "(ended)" : "");
        // What this start showed before placing anything: the book as the last kill left it.
        if (const int shown = restoredInDump(dump); shown >= 0) {
            EXPECT_EQ(shown, before);
            ++checkedStarts;
        }
    }
    EXPECT_GE(killedMidway, 3) << "the kills should land among the placements; placed per round:" << rounds;
    EXPECT_GE(checkedStarts, 3) << "and some starts should get as far as showing the book";
    if (child != 0) {
        EXPECT_EQ(OpenedStore(data).prefs.getInt("numberOfStickers", 0), 0) << "the first book stays empty";
    }
}

INSTANTIATE_TEST_SUITE_P(, StickerDurability, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "FirstChild" : "SecondChild"; });

}  // namespace
}  // namespace tl::test
