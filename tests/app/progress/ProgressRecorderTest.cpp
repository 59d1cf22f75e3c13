/*
 * Plays levels in the real game scene and checks what the recorder leaves in the answers table and
 * in the day's summary. The tests answer through on-screen taps, then compare rows() with
 * expectations built from fixed counts or from the questions found in the trace. A question ends
 * up either answered or left, and its wrong taps are kept in both cases. Where the trace is used,
 * the mark is taken before the level opens, so that the first question is included.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <map>
#include <tuple>

#include "app/contracts/Games.h"
#include "app/progress/HistoryStore.h"
#include "app/progress/ProgressRecorder.h"
#include "engine/store/StoreDatabase.h"
#include "support/AppWiring.h"
#include "support/PlaySupport.h"

namespace tl::test {
namespace {

using Row = std::tuple<int, int, std::string, int, int, int, int>;  // game, difficulty, item, counts

// The real game scene, played in-process, with its answers kept in a scratch data folder.
class Recorder : public ::testing::Test {
  protected:
    TestEngine te{{.scratchData = true}};

    void SetUp() override {
        wireApp(te, {.coarsePictures = true});
        te->scenes().loadNow("LevelScreen");
        te.frames(1);
    }
    HistoryStore& store() { return *te->service<HistoryStore>(); }
    int64_t today() const { return HistoryStore::dayOf(te->clock().localTicks()); }
    // Looked up by name on each call, so a pointer from an earlier scene is not reused; the result
    // is nullptr when the scenes hold no such object.
    const ProgressRecorder* recorder() {
        SceneObject* o = te->scenes().find("ProgressRecorder");
        return o ? o->get<ProgressRecorder>() : nullptr;
    }
    // Taps a slot that is not the right one.
    void tapWrong() {
        ChoiceBoard* game = gameOnShow(*te);
        ASSERT_NE(game, nullptr);
        const int slot = game->ranPlace == 0 ? 1 : 0;
        te.tap(*game->btn[static_cast<size_t>(slot)]);
    }
    void tapRight() {
        ASSERT_TRUE(answerRight(*te));
        te.frames(1);
    }
    // Every row of the answers table, the game kept by its name read back as its row in kGames
    // (-1 for anything else).
    std::vector<Row> rows() {
        std::vector<Row> out;
        te->service<StoreDatabase>()->query(
            "SELECT game, difficulty, item, answered, first_try, wrong_taps, left_unanswered FROM "
            "progress_answers "
            "ORDER BY game, difficulty, item",
            {}, [&](const std::vector<StoreDatabase::Value>& r) {
                const auto i = [&](size_t c) { return StoreDatabase::asInt(r[c], -1); };
                int game = -1;
                for (size_t g = 0; g < kGames.size(); ++g)
                    if (const auto* name = std::get_if<std::string>(&r[0]); name && *name == kGames[g].name)
                        game = static_cast<int>(g);
                out.emplace_back(game, i(1), std::get<std::string>(r[2]), i(3), i(4), i(5), i(6));
            });
        return out;
    }
    // The items the games asked since `from`, as they said them.
    std::vector<std::string> asked(size_t from) {
        std::vector<std::string> out;
        for (const auto& e : te.eventsSince(from, "publish", "QuestionAudio")) out.push_back(e["data"][1]);
        return out;
    }
};

TEST_F(Recorder, WrongTapsRightAnswersAndAQuestionLeftByHome) {
    const size_t from = te.mark();
    openLevel(*te, 1);  // letters, the first set
    tapWrong();
    tapWrong();
    tapRight();
    te.seconds(3.1);
    tapRight();
    te.seconds(3.1);
    // The case needs a question still open when home is tapped; without one there would be nothing
    // to count as left.
    ASSERT_TRUE(recorder()->open().has_value()) << "the third question is being asked";
    te.tap(*te->scenes().find("HomeButton"));
    // The level screen swaps in once its pictures are ready, a few frames on.
    for (int i = 0; i < 5000 && te->scenes().current()->name() != "LevelScreen"; ++i) {
        te.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(te->scenes().current()->name(), "LevelScreen");
    const auto said = asked(from);
    ASSERT_EQ(said.size(), 3u);

    // Keyed by item because repeats of an item share one row: if the third question asks the first
    // item again, that row reads answered 1, first try 0, wrong taps 2, left 1. Game and
    // difficulty are the same throughout, so the map's order by item also matches the ORDER BY in
    // rows().
    std::map<std::string, Row> want;
    const auto add = [&](const std::string& item, int answered, int first, int wrong, int left) {
        auto [it, fresh] = want.try_emplace(item, Row{kLettersBoard, 1, item, 0, 0, 0, 0});
        std::get<3>(it->second) += answered;
        std::get<4>(it->second) += first;
        std::get<5>(it->second) += wrong;
        std::get<6>(it->second) += left;
    };
    add(said[0], 1, 0, 2, 0);
    add(said[1], 1, 1, 0, 0);
    add(said[2], 0, 0, 0, 1);
    std::vector<Row> expected;
    for (const auto& [item, row] : want) expected.push_back(row);
    EXPECT_EQ(rows(), expected);
    const auto s = store().summary(today());
    // Leaving during the third question must not count as a finished set.
    EXPECT_EQ(s.games[kLettersBoard].sets, 0);
    ASSERT_FALSE(s.missed.empty());
    EXPECT_EQ(s.missed[0].item, said[0]);
}

TEST_F(Recorder, TheMixedLevelKeepsEachQuestionUnderItsGameAndDifficultyAndTheSetAsMixed) {
    const size_t from = te.mark();
    openLevel(*te, 11);
    for (int q = 0; q < 5; ++q) {
        tapRight();
        // The fifth answer completes the set. A sixth question asked during this last wait would
        // enter the expected counts below without an answer, and the comparison would fail.
        te.seconds(q < 4 ? 3.1 : 2.1);
    }
    // What the decider started and what each game asked, from the trace.
    std::map<std::tuple<int, int, std::string>, int> want;
    // These carry over from a start message to the QuestionAudio after it, which names the item
    // but not the difficulty.
    int game = -1, difficulty = 0;
    for (const auto& e : te.eventsSince(from, "publish")) {
        for (size_t b = 0; b < kGames.size(); ++b)
            if (e["type"] == kGames[b].start) {
                game = static_cast<int>(b);
                difficulty = e["data"];
            }
        if (e["type"] == "QuestionAudio") {
            // For this board the row is kept under the fixed word "different", whatever the game
            // announces as its item.
            const std::string item = game == kDifferentBoard ? "different" : std::string(e["data"][1]);
            ++want[{game, difficulty, item}];
        }
    }
    std::map<std::tuple<int, int, std::string>, int> kept;
    // Only the answered count is summed, so an item asked twice in the same game at the same
    // difficulty must show 2 here, just as the trace count does.
    for (const Row& r : rows()) kept[{std::get<0>(r), std::get<1>(r), std::get<2>(r)}] += std::get<3>(r);
    EXPECT_EQ(kept, want);
    const auto s = store().summary(today());
    EXPECT_EQ(s.games[HistoryStore::mixed()].sets, 1);
    EXPECT_EQ(s.games[HistoryStore::mixed()].answered, 5) << "the rainbow mix counts its questions too";
    EXPECT_EQ(s.games[HistoryStore::mixed()].firstTry, 5);
    EXPECT_EQ(s.days.back(), 5) << "and each only once in the day";
}

TEST_F(Recorder, AQuestionOpenWhenTheAppClosesIsKeptAsLeft) {
    openLevel(*te, 5);  // numbers
    tapWrong();
    ASSERT_TRUE(recorder()->open().has_value());
    // Copied before quitting, because closing the app ends the open question and the expected row
    // still needs its item.
    const std::string item = recorder()->open()->item;
    te->quit();
    EXPECT_EQ(rows(), (std::vector<Row>{{kNumberBoard, 1, item, 0, 0, 1, 1}}));
}

TEST_F(Recorder, TheSameQuestionSpokenAgainIsNotANewOne) {
    openLevel(*te, 3);  // shapes
    const std::string item = recorder()->open()->item;
    // Repeats the announcement for the item already open. Had the recorder closed that question
    // and begun another, the row could show a left count of 1 instead of a single clean first try.
    te->bus().publish(nullptr, "QuestionAudio", StringPair{"ShapesGame", item});
    tapRight();
    EXPECT_EQ(rows(), (std::vector<Row>{{kShapesBoard, 1, item, 1, 1, 0, 0}}));
}

}  // namespace
}  // namespace tl::test
