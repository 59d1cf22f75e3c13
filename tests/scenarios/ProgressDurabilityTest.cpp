#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>

#include "engine/store/StoreDatabase.h"
#include "scenarios/Family.h"
#include "scenarios/RunnerProcess.h"
#include "support/OpenedStore.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// The game from its level screen, its output thrown away.
ChildProcess startGame(const fs::path& data, const fs::path& script, int child) {
    return RunnerProcess::quiet(
        {"--data-dir", data.string(), "--script", script.string(), "--child", std::to_string(child)});
}

struct History {
    int answered = 0;
    int sets = 0;
    std::string problem;  // empty when every answer is whole
};

// Reads the kept answers as the panel will, and checks that each answer's rows agree: the per-day
// counts and the per-item recent record are written together, or neither is.
History readHistory(const fs::path& data) {
    OpenedStore store(data);
    StoreDatabase& db = *store.db;
    History h;
    std::map<std::pair<int64_t, std::string>, int> perItem, recent;
    const auto i = [](const StoreDatabase::Value& v) { return StoreDatabase::asInt(v, -1); };
    const auto text = [](const StoreDatabase::Value& v) {
        const auto* s = std::get_if<std::string>(&v);
        return s ? *s : std::string();
    };
    const bool read =
        db.query("SELECT game, item, answered, first_try, wrong_taps, left_unanswered FROM progress_answers",
                 {},
                 [&](const std::vector<StoreDatabase::Value>& r) {
                     perItem[{i(r[0]), text(r[1])}] += i(r[2]);
                     h.answered += i(r[2]);
                     if (i(r[3]) > i(r[2]) || i(r[3]) < 0 || i(r[5]) < 0)
                         h.problem = "a row with more first tries than answers: " + text(r[1]);
                 }) &&
        db.query("SELECT game, item, answered FROM progress_recent", {},
                 [&](const std::vector<StoreDatabase::Value>& r) {
                     recent[{i(r[0]), text(r[1])}] = i(r[2]);
                 }) &&
        db.query("SELECT SUM(sets) FROM progress_sets", {},
                 [&](const std::vector<StoreDatabase::Value>& r) { h.sets = StoreDatabase::asInt(r[0], 0); });
    if (!read) h.problem = "the tables could not be read";
    if (perItem != recent) h.problem = "per-day counts and the recent records disagree";
    for (const auto& line : store.log.lines())
        if (line.find("unreadable") != std::string::npos) h.problem = line;
    return h;
}

// A child answering question after question, killed at random moments, over and over: after each
// kill every answer kept is whole, nothing kept before is lost, and each set finished is kept
// with its fifth answer.
// For the family's first child (the data folder's own store) and a second child (a store of its own).
class ProgressDurability : public ::testing::TestWithParam<int> {};

TEST_P(ProgressDurability, AKillDuringAnswersLeavesWholeAnswersOnly) {
    constexpr int kSets = 5, kPerRun = 5 * kSets;
    const int child = GetParam();
    TempDir dir;
    const fs::path data = dir.path() / "data";
    if (child == 1) {
        ASSERT_TRUE(addChild(data, 1, ""));
    }
    const fs::path store = childStore(data, child);
    const fs::path script = dir.path() / "play.txt";
    {
        // The colour level; every card tapped from left to right, so some answers come after
        // wrong taps. Each fifth answer finishes a set; home before the sticker book opens (so no
        // rate prompt ever covers the level cards), and the level again.
        std::ofstream s(script);
        s << "frames 2\n";
        for (int set = 0; set < kSets; ++set) {
            s << "tap LevelButton0\nframes 3\n";
            for (int q = 1; q <= 5; ++q) {
                for (int x : {409, 777, 1144, 1511}) s << "tap " << x << " 837\n";
                s << (q < 5 ? "wait 3.1\n" : "frames 2\ntap HomeButton\nframes 3\n");
            }
        }
        s << "quit\n";
    }

    ASSERT_EQ(startGame(data, script, child).wait().status, 0);
    History history = readHistory(store);
    ASSERT_EQ(history.problem, "");
    ASSERT_EQ(history.answered, kPerRun);
    ASSERT_EQ(history.sets, kSets);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> afterAnswers(1, kPerRun - 2);
    std::uniform_int_distribution<long> thenWithin(0, 4000);
    int killedMidway = 0;
    std::string rounds;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const History before = history;
        bool ended = false;
        {
            ChildProcess game = startGame(data, script, child);
            OpenedStore watch(store);
            const int target = before.answered + afterAnswers(rng);
            ended = game.killWhen(
                [&] {
                    int now = before.answered;
                    watch.db->query("SELECT SUM(answered) FROM progress_answers", {},
                                    [&](const std::vector<StoreDatabase::Value>& r) {
                                        now = StoreDatabase::asInt(r[0], 0);
                                    });
                    return now >= target;
                },
                std::chrono::microseconds(thenWithin(rng)));
        }
        history = readHistory(store);
        ASSERT_EQ(history.problem, "");
        const int added = history.answered - before.answered;
        EXPECT_GE(added, 0) << "a kill never takes away what was kept before";
        EXPECT_LE(added, kPerRun);
        EXPECT_EQ(history.sets - before.sets, added / 5)
            << "each run starts a set; its fifth answer keeps it";
        if (added > 0 && added < kPerRun) ++killedMidway;
        rounds += " +" + std::to_string(added) + (ended ? "(ended)" : "");
    }
    EXPECT_GE(killedMidway, 4) << "the kills should land among the answers; kept per round:" << rounds;
    if (child != 0) {
        EXPECT_EQ(readHistory(data).answered, 0) << "the first child's history stays empty";
    }
}

INSTANTIATE_TEST_SUITE_P(, ProgressDurability, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "FirstChild" : "SecondChild"; });

}  // namespace
}  // namespace tl::test
