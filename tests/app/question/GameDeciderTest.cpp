/*
 * Loads board scenes in a TestEngine and compares the recorded bus events and the active boards
 * with what each level should give. startsSince turns the event trace into pairs of start message
 * and difficulty, and activeBoards turns the scene into indices of kGames, so a check is a plain
 * comparison of vectors. The fixed levels, the mixed level and a scene with no level manager are
 * covered in turn. Scenes are loaded with loadNow, and the first start is expected only after a
 * frame has run.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/BoardScene.h"
#include "app/question/GameDecider.h"

namespace tl::test {
namespace {

using Start = std::pair<std::string, int>;  // start message and difficulty

// Gathered from the boards that kLevels refers to, so a game shared by several levels gives one
// entry. Built on the first call and then reused.
const std::set<std::string>& startTypes() {
    static const std::set<std::string> types = [] {
        std::set<std::string> t;
        for (const auto& l : kLevels) t.insert(kGames[static_cast<size_t>(l.board)].start);
        return t;
    }();
    return types;
}

// A start whose data is not a number is reported as -99, which equals no difficulty in the cases
// below, so it fails the comparison instead of throwing.
std::vector<Start> startsSince(TestEngine& te, size_t from) {
    std::vector<Start> out;
    for (const auto& e : te.eventsSince(from, "publish"))
        if (startTypes().count(e.value("type", "")))
            out.emplace_back(e.value("type", ""), e["data"].is_number() ? e["data"].get<int>() : -99);
    return out;
}

// Indices come out in ascending order. GameBoards must already be loaded with a child for each row
// of kGames, since neither lookup is checked.
std::vector<int> activeBoards(Engine& e) {
    std::vector<int> out;
    for (size_t i = 0; i < kGames.size(); ++i)
        if (e.scenes().find("GameBoards")->child(kGames[i].board)->activeSelf())
            out.push_back(static_cast<int>(i));
    return out;
}

// Empty vectors mean that no board is shown and no game starts, as for levels 12 and -1.
struct LevelCase {
    int level;
    std::vector<int> boards;    // shown afterwards
    std::vector<Start> starts;  // published
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class LevelTable : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelTable, ShowsItsBoardAndAsksItsGame) {
    const LevelCase& c = GetParam();
    TestEngine te;
    registerBoardScene(*te, c.level);
    te->scenes().loadNow(kBoardScene);
    // Without this frame the first question would still be held back by its delay and no start
    // would be seen.
    te.frames(1);
    EXPECT_EQ(activeBoards(*te), c.boards);
    EXPECT_EQ(startsSince(te, 0), c.starts);
}

// Written out by hand rather than read back from kLevels, so a wrong row in the table shows.
INSTANTIATE_TEST_SUITE_P(
    App, LevelTable,
    ::testing::Values(LevelCase{0, {0}, {{"ColorGame", 1}}}, LevelCase{1, {1}, {{"LettersGame", 1}}},
                      LevelCase{2, {2}, {{"DifferentGame", 1}}}, LevelCase{3, {3}, {{"ShapesGame", 1}}},
                      LevelCase{4, {4}, {{"SizeGame", 1}}}, LevelCase{5, {5}, {{"NumberGame", 1}}},
                      LevelCase{6, {1}, {{"LettersGame", 2}}}, LevelCase{7, {5}, {{"NumberGame", 2}}},
                      LevelCase{8, {0}, {{"ColorGame", 2}}}, LevelCase{9, {5}, {{"NumberGame", 3}}},
                      LevelCase{10, {1}, {{"LettersGame", 3}}}, LevelCase{12, {}, {}}, LevelCase{-1, {}, {}}),
    [](const auto& info) {
        // Test names can't hold a minus sign, so level -1 becomes Minus1.
        const int l = info.param.level;
        return l < 0 ? std::string("Minus") + std::to_string(-l) : std::to_string(l);
    });

TEST(GameDecider, FirstQuestionWaitsForTheBusFirstStep) {
    TestEngine te;
    registerBoardScene(*te, 0);
    te->scenes().loadNow(kBoardScene);
    const auto held = te.eventsSince(0, "publish", "GameDecider");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["data"], 1);
    EXPECT_GT(held[0].value("delay", 0.0), 0.0);
    EXPECT_TRUE(startsSince(te, 0).empty()) << "asked while the scene was still being created";

    te.frames(1);
    const auto asked = te.eventsSince(0, "publish", "ColorGame");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("frame", 0), 1);
    // The colour game was subscribed by then: the question reached it.
    EXPECT_EQ(te.count("unhandled", "ColorGame"), 0);
    EXPECT_EQ(te.count("publish", "OnSetQuestion"), 1);
}

TEST(GameDecider, MixedLevelDrawsEveryFixedLevelAboutEquallyOften) {
    TestEngine te;
    registerBoardScene(*te, mixedLevel());
    te->scenes().loadNow(kBoardScene);
    te.frames(1);

    // Finds the level from what was published. It relies on each pair of start message and
    // difficulty belonging to one row; a second row with the same pair would replace the first.
    std::map<Start, int> levelOf;
    for (size_t i = 0; i < kLevels.size(); ++i)
        levelOf[{kGames[static_cast<size_t>(kLevels[i].board)].start, kLevels[i].difficulty}] =
            static_cast<int>(i);

    constexpr int kDraws = 2200;
    std::vector<int> counts(kLevels.size(), 0);
    int repeats = 0, previous = -1;
    for (int d = 0; d < kDraws; ++d) {
        te.clock->advanceSeconds(3.1);  // each question reseeds from the clock
        const size_t mark = te.mark();
        // No frame runs before the checks, so the draw, its start message and the board switch
        // must be complete when publish returns.
        te->bus().publish(nullptr, "GameDecider", 1);
        const auto starts = startsSince(te, mark);
        ASSERT_EQ(starts.size(), 1u) << "draw " << d;
        // Has to come before the lookup below, because operator[] would add an unknown pair as
        // level 0 and count it there.
        ASSERT_TRUE(levelOf.count(starts[0])) << starts[0].first << " " << starts[0].second;
        const int level = levelOf[starts[0]];
        ++counts[static_cast<size_t>(level)];
        // The drawn level's own board is the one shown.
        ASSERT_EQ(activeBoards(*te), std::vector<int>{kLevels[static_cast<size_t>(level)].board})
            << "draw " << d;
        if (level == previous) ++repeats;
        previous = level;
    }
    for (size_t l = 0; l < counts.size(); ++l) {
        // The bounds for 2200 draws are 110 and 286; with eleven rows an even share would be 200.
        EXPECT_GE(counts[l], kDraws * 5 / 100) << "level " << l;
        EXPECT_LE(counts[l], kDraws * 13 / 100) << "level " << l;
    }
    EXPECT_LT(repeats, kDraws / 4) << "consecutive questions keep to one game";
}

// Three frames leave time for a delayed message to appear. The listed board must also stay active,
// so the decider hides nothing.
TEST(GameDecider, WithoutLevelManagerNothingIsAsked) {
    TestEngine te;
    te->scenes().add("Bare", [](Scene& s) {
        std::vector<SceneObject*> list{&s.create("ColorBoard")};
        s.create("GameDecider").add<GameDecider>().gameList = list;
    });
    te->scenes().loadNow("Bare");
    te.frames(3);
    EXPECT_EQ(te.count("publish"), 0);
    EXPECT_TRUE(te->scenes().find("ColorBoard")->activeSelf());
}

}  // namespace
}  // namespace tl::test
