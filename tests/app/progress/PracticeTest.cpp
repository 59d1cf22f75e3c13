/*
 * Checks how a stored history of mistakes and the practice setting change which questions the
 * mixed level asks. MixedLevel wires an engine on scratch data, trickyHistory() writes mistakes
 * into its HistoryStore, and play() prompts the decider and reads the questions back from the
 * trace. History and setting go in before play() loads the game scene. One test compares whole
 * question sequences between engines, the other counts items over a long run.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "app/contracts/Games.h"
#include "app/progress/HistoryStore.h"
#include "app/progress/Practice.h"
#include "app/shell/MainAppManager.h"
#include "support/AppWiring.h"

namespace tl::test {
namespace {

using Question = std::tuple<std::string, int, std::string>;  // start message, difficulty, item

// The real game scene on the mixed level, with a history of its own.
struct MixedLevel {
    TestEngine te{{.scratchData = true}};

    MixedLevel() {
        wireApp(te, {.coarsePictures = true});
        te->scenes().loadNow("LevelScreen");
        te.frames(1);
    }
    HistoryStore& store() { return *te->service<HistoryStore>(); }
    void missed(int game, int difficulty, const std::string& item, int times) {
        const int64_t today = HistoryStore::dayOf(te->clock().localTicks());
        for (int i = 0; i < times; ++i)
            store().record(today, {.game = game, .difficulty = difficulty, .item = item, .wrongTaps = 1});
    }
    // `n` questions of the mixed level as the decider starts them, a question's 3 s apart.
    std::vector<Question> play(int n) {
        MainAppManager::Instance()->levelNumber = 11;
        te->scenes().loadNow("GameScene");
        te.frames(1);
        std::vector<Question> out;
        for (int q = 0; q < n; ++q) {
            te.clock->advanceSeconds(3.1);
            const size_t mark = te.mark();
            // No frame runs between this publish and the reading of the trace, so the game's start
            // message and its QuestionAudio must both go out while the call is running.
            te->bus().publish(nullptr, "GameDecider", 1);
            std::string start;
            int difficulty = 0;
            for (const auto& e : te.eventsSince(mark, "publish")) {
                for (const GameInfo& b : kGames)
                    if (e["type"] == b.start) {
                        start = b.start;
                        difficulty = e["data"];
                    }
                // The start message precedes its QuestionAudio, so start and difficulty already
                // hold this question's values. A round without QuestionAudio adds nothing and
                // leaves the result shorter than n.
                if (e["type"] == "QuestionAudio") out.emplace_back(start, difficulty, e["data"][1]);
            }
        }
        return out;
    }
};

// A child with a history of mistakes.
void trickyHistory(MixedLevel& m) {
    m.missed(kLettersBoard, 1, "D", 3);
    m.missed(kLettersBoard, 2, "G", 2);
    m.missed(kShapesBoard, 1, "heart", 1);
    m.missed(kColorBoard, 1, "red", 1);
    const int64_t today = HistoryStore::dayOf(m.te->clock().localTicks());
    for (int i = 0; i < HistoryStore::kMasteredAfter; ++i)
        m.store().record(today, {.game = kColorBoard, .item = "red"});  // mastered since
}

// One engine after another: the level keeper is one for the whole run.
std::vector<Question> playMixed(bool history, std::optional<bool> practice, int n) {
    MixedLevel m;
    if (history) trickyHistory(m);
    // nullopt leaves the setting as a new data folder has it, while false writes it explicitly;
    // the first test expects the same questions from both.
    if (practice) {
        EXPECT_TRUE(Practice::set(*m.te, *practice));
    }
    return m.play(n);
}

TEST(Practice, OffTheMixedLevelAsksExactlyAsWithoutAnyHistory) {
    const auto asked = playMixed(false, std::nullopt, 60);
    ASSERT_EQ(asked.size(), 60u);
    // Comparing whole vectors relies on each engine repeating the same random draws, so an extra
    // draw made while practice is off could shift every later question and fail here.
    EXPECT_EQ(playMixed(true, std::nullopt, 60), asked)
        << "the same games, difficulties and items, question for question";
    EXPECT_EQ(playMixed(true, false, 60), asked) << "switched off again";
    EXPECT_NE(playMixed(true, true, 60), asked);
}

TEST(Practice, OnTheMixedLevelAsksTheTrickyItemsMoreOftenAndStillEveryLevel) {
    MixedLevel m;
    trickyHistory(m);
    ASSERT_TRUE(Practice::set(*m.te, true));
    constexpr int kQuestions = 600;
    const auto asked = m.play(kQuestions);
    ASSERT_EQ(asked.size(), static_cast<size_t>(kQuestions));
    std::map<std::string, int> items;
    std::set<std::pair<std::string, int>> levels;
    for (const auto& [start, difficulty, item] : asked) {
        ++items[item];
        levels.emplace(start, difficulty);
    }
    // One question in four is a tricky one, a third of those each; the usual draw adds 1-2 %.
    for (const Question& q : {Question{"LettersGame", 1, "D"}, Question{"LettersGame", 2, "G"},
                              Question{"ShapesGame", 1, "heart"}}) {
        // Of 600 questions about 150 are tricky, 50 for each of these three, and the usual draw
        // lifts that to roughly 56 to 62. The bounds of 30 and 90 leave room for chance. The map
        // counts an item under any game and difficulty, so the whole tuple is counted as well.
        const std::string& item = std::get<2>(q);
        EXPECT_GE(items[item], kQuestions * 5 / 100) << item;
        EXPECT_LE(items[item], kQuestions * 15 / 100) << item;
        EXPECT_GT(std::count(asked.begin(), asked.end(), q), 0) << item << " at its own difficulty";
    }
    EXPECT_LE(items["red"], kQuestions * 4 / 100) << "a mastered item is asked only as usual";
    EXPECT_EQ(levels.size(), 11u) << "every fixed level still comes up";
}

}  // namespace
}  // namespace tl::test
