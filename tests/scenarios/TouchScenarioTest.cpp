#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "scenarios/RunnerProcess.h"
#include "scenarios/WindowShape.h"

namespace tl::test {
namespace {

// A finger lifted where it went down, on the middle of the object at `path`.
void fingerTap(RunnerProcess& game, const Shape& s, const nlohmann::json& dump, const std::string& path) {
    const auto& p = objectAt(dump, path)["position"];
    const std::string where = at(s, p[0].get<float>(), p[1].get<float>());
    game.send("finger down " + where);
    game.send("finger up " + where);
}

class FingerInEveryShape : public ::testing::TestWithParam<Shape> {};

// A card chosen, a wrong and a right answer, each by a finger, in a window of this shape.
TEST_P(FingerInEveryShape, OpensACardAndAnswersOnTheBoard) {
    const Shape s = GetParam();
    RunnerProcess game({"--clock", "639000000000000000"}, RunnerProcess::Display::Window);
    shapeWindow(game, s);
    nlohmann::json d = game.dump();
    ASSERT_EQ(d["scene"], "LevelScreen");
    fingerTap(game, s, d, "LevelButton0");
    // In a window the game scene loads in the background, in real time, and its first question
    // comes a frame after.
    for (int frame = 0; frame < 300 && (d = game.dump())["scene"] != "GameScene"; ++frame)
        game.send("frames 1");
    ASSERT_EQ(d["scene"], "GameScene") << "the finger missed the first card";
    game.send("frames 3");
    d = game.dump();

    const std::string caption = objectAt(d, "QuestionText")["text"];
    const std::string colour = caption.substr(15, caption.size() - 16);  // "Which color is red?"
    std::string right, wrong;
    for (int k = 0; k < 4; ++k) {
        const auto& b = objectAt(d, "GameBoards/ColorBoard/btn" + std::to_string(k));
        if (!b["activeInHierarchy"] || !b["sprite"].is_string()) continue;
        (b["sprite"] == colour ? right : wrong) = b["path"];
    }
    ASSERT_FALSE(right.empty()) << caption;
    ASSERT_FALSE(wrong.empty());
    fingerTap(game, s, d, wrong);
    EXPECT_EQ(objectAt(game.dump(), "Mascot")["anim"], "No") << "the wrong answer was not taken";
    fingerTap(game, s, d, right);
    d = game.dump();
    EXPECT_EQ(objectAt(d, "Mascot")["anim"], "Yes") << "the right answer was not taken";
    EXPECT_EQ(objectAt(d, "ScoreText")["text"], "2/5");
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

// A sticker carried by a finger lands where the finger lifts, to within a pixel of the window.
TEST_P(FingerInEveryShape, DropsAStickerWhereTheFingerLifts) {
    const Shape s = GetParam();
    RunnerProcess game({"--scene", "StickerScene"}, RunnerProcess::Display::Window);
    shapeWindow(game, s);
    const nlohmann::json d = game.dump();
    const auto& from = objectAt(d, "sticker2")["position"];
    const float fx = from[0], fy = from[1], tx = -4.5f, ty = 2.25f;
    game.send("finger down " + at(s, fx, fy));
    for (int k = 1; k <= 6; ++k)
        game.send("finger move " + at(s, fx + (tx - fx) * k / 6.0f, fy + (ty - fy) * k / 6.0f));
    game.send("finger up " + at(s, tx, ty));
    const nlohmann::json after = game.dump();
    const auto& placed = objectAt(after, "sticker2")["position"];
    EXPECT_NEAR(placed[0].get<float>(), tx, s.pixel()) << s.name();
    EXPECT_NEAR(placed[1].get<float>(), ty, s.pixel()) << s.name();
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

// The turn-me picture is on show (it is made only once the screen first stands upright).
bool hintShown(const nlohmann::json& dump) {
    const nlohmann::json* hint = findObject(dump, "Orientation/RotateHint");
    return hint && (*hint)["activeInHierarchy"] == true;
}

class UprightScreen : public ::testing::TestWithParam<Shape> {};

// Held upright, the screen shows the turn-me picture over the game, which takes no finger; turned
// on its side, the picture goes and the same card opens its game.
TEST_P(UprightScreen, ShowsTheTurnMePictureUntilTurned) {
    const Shape s = GetParam();
    RunnerProcess game({}, RunnerProcess::Display::Window);
    shapeWindow(game, s);
    nlohmann::json d = game.dump();
    EXPECT_TRUE(hintShown(d)) << s.name();
    fingerTap(game, s, d, "LevelButton0");
    game.send("frames 10");
    d = game.dump();
    EXPECT_EQ(d["scene"], "LevelScreen") << "a card was pressed through the picture";

    const Shape turned{s.h, s.w};
    shapeWindow(game, turned);
    d = game.dump();
    EXPECT_FALSE(hintShown(d));
    fingerTap(game, turned, d, "LevelButton0");
    for (int frame = 0; frame < 300 && (d = game.dump())["scene"] != "GameScene"; ++frame)
        game.send("frames 1");
    EXPECT_EQ(d["scene"], "GameScene");
    EXPECT_FALSE(hintShown(d));
    shapeWindow(game, s);
    EXPECT_TRUE(hintShown(game.dump())) << "the game scene has it too";
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenario, UprightScreen, ::testing::Values(Shape{390, 844}, Shape{768, 1024}),
                         [](const auto& info) { return info.param.name(); });

INSTANTIATE_TEST_SUITE_P(Scenario, FingerInEveryShape,
                         ::testing::Values(Shape{1280, 720}, Shape{1024, 480}, Shape{1024, 700},
                                           Shape{844, 390}),
                         [](const auto& info) { return info.param.name(); });

}  // namespace
}  // namespace tl::test
