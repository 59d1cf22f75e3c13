/*
 * Plays the colour game on the test board and checks what a player would see together with what
 * goes over the message bus. The fixture loads the board at level 0; the tests then tap buttons or
 * publish a question request directly, and compare captions, pictures and the events recorded
 * since a mark. Time is moved by hand in frames or seconds, so the reward flight and the scene
 * change can be checked just before and just after they are due. The slot of the right answer
 * changes with the questions, so it is read before a tap, not after it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/BoardScene.h"
#include "app/games/ColorGame.h"
#include "engine/ui/Button.h"

namespace tl::test {
namespace {

// The board scene at level 0 (colours, difficulty 1) with its first question asked.
class ColorBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerBoardScene(*te, 0);
        te->scenes().loadNow(kBoardScene);
        te.frames(1);
    }
    ColorGame& game() { return colorGame(*te); }
    int right() const { return colorGame(*te.engine).ranPlace; }
    // findColor indexes the set in use, not the four buttons; the slot on the board is ranPlace.
    std::string target() { return game().SpriteToUsed.at(static_cast<size_t>(game().findColor))->name; }
    // Taps the right answer and waits for the reward flight to finish and the next question.
    void answerRight() {
        te.tap(button(*te, right()));
        // The next question comes 3 s after the tap, so 3.2 s lands just past it with the buttons
        // back in place.
        te.seconds(3.2);
    }
    // A position in the event log; passing it to eventsSince or publishedSince leaves out what
    // happened earlier.
    size_t mark() const { return te.mark(); }

    TestEngine te;
};

TEST_F(ColorBoardTest, CaptionNamesTheColourThatIsShownOnce) {
    const std::string name = target();
    EXPECT_EQ(textOf(*te, "QuestionText"), "Which color is " + name + "?");
    EXPECT_EQ(pictureOn(*te, right()), name);
    const auto spoken = te.eventsSince(0, "publish", "QuestionAudio");
    ASSERT_EQ(spoken.size(), 1u);
    // The voice gets the game's name and the picture's name, the same one the caption shows.
    EXPECT_EQ(spoken[0]["data"], nlohmann::json::array({"ColorGame", name}));
}

TEST_F(ColorBoardTest, ProgressRunsThroughTheSetAndEndsOnTheStickerScene) {
    EXPECT_EQ(textOf(*te, "ScoreText"), "1/5");
    // The set has five pictures and starts at 1/5, so four right answers bring it to 5/5 and the
    // fifth one ends it.
    for (int n = 2; n <= 5; ++n) {
        answerRight();
        EXPECT_EQ(textOf(*te, "ScoreText"), std::to_string(n) + "/5");
    }
    const size_t before = mark();
    te.tap(button(*te, right()));
    const double answeredAt = te->time();
    EXPECT_EQ(textOf(*te, "ScoreText"), "5/5");
    // Just short of the 2 s after which the sticker scene is requested.
    te.seconds(1.9);
    EXPECT_EQ(textOf(*te, "ScoreText"), "5/5") << "the last progress stays while the reward plays";
    EXPECT_TRUE(te.eventsSince(before, "scene").empty()) << "left the set before the reward";

    // Now 3.9 s after the answer, past the 3 s at which another question would have come; the
    // count of five at the end relies on that.
    te.seconds(2.0);
    const auto scenes = te.eventsSince(before, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "StickerScene");
    EXPECT_EQ(scenes[0]["phase"], "requested");
    // The request can only fall on a frame, so it may be up to one frame of 1/30 s off.
    EXPECT_NEAR(scenes[0].value("t", 0.0) - answeredAt, 2.0, 1.0 / 30 + 1e-6);
    EXPECT_EQ(scenes[1]["name"], "StickerScene");
    EXPECT_EQ(scenes[1]["phase"], "loaded");
    EXPECT_EQ(te.count("publish", "ColorGame"), 5) << "a sixth question was asked after the set";
}

TEST_F(ColorBoardTest, WrongTapsOnlyGiveFeedback) {
    for (int miss = 1; miss <= 3; ++miss) {
        // Steps through the three wrong slots once each: with the right answer at 2, the taps go
        // to 3, 0 and 1.
        const int slot = (right() + miss) % 4;
        const size_t before = mark();
        const std::string caption = textOf(*te, "QuestionText");
        te.tap(button(*te, slot));
        // The exact list also proves that a wrong tap publishes no new question.
        EXPECT_EQ(te.publishedSince(before), (std::vector<std::string>{"OnWrong", "NegativeAudio"}))
            << "slot " << slot;
        EXPECT_EQ(textOf(*te, "ScoreText"), "1/5");
        EXPECT_EQ(textOf(*te, "QuestionText"), caption);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(button(*te, k).activeSelf());
    }
    // Still answerable afterwards.
    te.tap(button(*te, right()));
    EXPECT_EQ(textOf(*te, "ScoreText"), "2/5");
}

TEST_F(ColorBoardTest, RightTapRewardsThenAsksAgain) {
    const int slot = right();
    SceneObject& picked = button(*te, slot);
    // Places are noted before the tap, because the flight moves the picked button and the reset is
    // later compared with them.
    const Vec3 home = picked.position();
    std::array<Vec3, 4> homes;
    for (int k = 0; k < 4; ++k) homes[static_cast<size_t>(k)] = button(*te, k).position();
    const Vec3 spot = te->scenes().find("board")->position();

    size_t before = mark();
    te.tap(picked);
    const double tappedAt = te->time();
    const auto published = te.eventsSince(before, "publish");
    ASSERT_EQ(te.publishedSince(before),
              (std::vector<std::string>{"OnCorrect", "OnParticle", "PositiveAudio"}));
    // The particles start where the answer stood, before it flies to the board.
    EXPECT_EQ(published[1]["data"], nlohmann::json::array({home.x, home.y, home.z}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(button(*te, k).activeSelf(), k == slot) << "slot " << k;
    EXPECT_FALSE(picked.get<Button>()->isEnabled());

    before = mark();
    te.tap(picked);
    EXPECT_TRUE(te.publishedSince(before).empty()) << "the rewarded answer took a second tap";

    te.frames(14);  // half a second since the tap
    EXPECT_GT((picked.position() - spot).length(), 0.05f) << "arrived well before a second";
    te.frames(15);  // one second
    EXPECT_TRUE(nearlyEqual(picked.position(), spot, 1e-3f));
    // The picture goes on growing after it has arrived: at one second its scale is still between
    // the two bounds, and by 2.9 s it has passed the upper one.
    EXPECT_GT(picked.localScale().x, 1.05f);
    EXPECT_LT(picked.localScale().x, 1.95f);

    te.frames(57);  // 2.9 s
    EXPECT_GT(picked.localScale().x, 1.95f);
    EXPECT_EQ(te.count("publish", "GameDecider"), 1) << "asked again before the flight ended";

    before = mark();
    te.frames(4);  // a frame past three seconds
    const auto next = te.eventsSince(before, "publish", "GameDecider");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NEAR(next[0].value("t", 0.0) - tappedAt, 3.0, 1.0 / 30 + 1e-6);
    EXPECT_EQ(te.publishedSince(before).front(), "GameDecider");
    // Two in total: the first question from SetUp and the one just asked.
    EXPECT_EQ(te.count("publish", "OnSetQuestion"), 2);
    for (int k = 0; k < 4; ++k) {
        SceneObject& b = button(*te, k);
        EXPECT_TRUE(b.activeSelf()) << "slot " << k;
        EXPECT_TRUE(b.get<Button>()->isEnabled()) << "slot " << k;
        EXPECT_TRUE(nearlyEqual(b.position(), homes[static_cast<size_t>(k)])) << "slot " << k;
        EXPECT_EQ(b.localScale(), Vec3::one()) << "slot " << k;
    }
}

struct SetCase {
    int difficulty;
    const char* prefix;
    // Must match the number of pictures registerBoardScene gives this set, since the names prefix0
    // to prefix(size - 1) are looked up one by one.
    int size;
};

// Both cases start from the same level 0 board; the difficulty comes from the published request
// alone.
class ColorBoardSets : public ColorBoardTest, public ::testing::WithParamInterface<SetCase> {};

// Many questions asked straight on the bus, the clock moving on between them as it would.
TEST_P(ColorBoardSets, FourDifferentPicturesWithTheTargetOnceAtItsSlot) {
    const SetCase& c = GetParam();
    constexpr int kQuestions = 2000;
    std::array<int, 4> slotCount{};
    std::map<std::string, int> leftOut;  // pictures of the set missing from a board
    for (int q = 0; q < kQuestions; ++q) {
        te.clock->advanceSeconds(2.7);
        // No frame runs before the board is read, so the whole question has to be set up within
        // publish.
        te->bus().publish(nullptr, "ColorGame", c.difficulty);
        const std::string name = target();
        // rfind at position 0 tests for a leading prefix, which shows that the picture is from the
        // set of the asked difficulty.
        ASSERT_EQ(name.rfind(c.prefix, 0), 0u) << name;
        std::set<std::string> shown;
        int targets = 0;
        for (int k = 0; k < 4; ++k) {
            const std::string p = pictureOn(*te, k);
            ASSERT_EQ(p.rfind(c.prefix, 0), 0u) << "slot " << k << ": '" << p << "'";
            shown.insert(p);
            if (p == name) {
                ++targets;
                EXPECT_EQ(k, right());
            }
        }
        // Four distinct names on four buttons mean that no picture is shown twice.
        ASSERT_EQ(shown.size(), 4u) << "question " << q;
        ASSERT_EQ(targets, 1) << "question " << q;
        ++slotCount[static_cast<size_t>(right())];
        for (int i = 0; i < c.size; ++i) {
            const std::string p = c.prefix + std::to_string(i);
            if (!shown.count(p)) ++leftOut[p];
        }
    }
    for (int k = 0; k < 4; ++k) {
        // An even spread would be 500 of 2000 per slot; the bounds allow 360 to 640, so chance
        // does not fail the test but a favoured slot does.
        EXPECT_GE(slotCount[static_cast<size_t>(k)], kQuestions * 18 / 100) << "slot " << k;
        EXPECT_LE(slotCount[static_cast<size_t>(k)], kQuestions * 32 / 100) << "slot " << k;
    }
    // Every picture of the set is sometimes shown and sometimes not.
    for (int i = 0; i < c.size; ++i) {
        // A picture that was on every board has no entry, and the lookup then gives 0, which fails
        // the first check.
        const int missing = leftOut[c.prefix + std::to_string(i)];
        EXPECT_GT(missing, 0) << c.prefix << i;
        EXPECT_LT(missing, kQuestions) << c.prefix << i;
    }
}

INSTANTIATE_TEST_SUITE_P(App, ColorBoardSets, ::testing::Values(SetCase{1, "c", 5}, SetCase{2, "d", 6}),
                         [](const auto& info) {
                             return "Difficulty" + std::to_string(info.param.difficulty);
                         });

TEST_F(ColorBoardTest, SetTooSmallAsksNothing) {
    // One fewer than the five pictures the log message speaks of. The request itself is then the
    // only thing published, with no question after it.
    game().ColorSprite2.resize(4);
    const size_t before = mark();
    te->bus().publish(nullptr, "ColorGame", 2);
    EXPECT_EQ(te.publishedSince(before), std::vector<std::string>{"ColorGame"});
    const auto logs = te.eventsSince(before, "log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].value("text", "").find("five"), std::string::npos);
}

}  // namespace
}  // namespace tl::test
