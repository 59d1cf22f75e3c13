/*
 * Publishes one answer message in the loaded GameScene and reads the engine's record to see what
 * it set off: a single clip on AudioFx, silence on QuestionAudio and one mascot state change. The
 * mark is taken after loading and the first frame, so sounds and animation events from those steps
 * are not counted.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/BoardScene.h"
#include "engine/anim/Animator.h"
#include "engine/render/SpriteCache.h"
#include "support/AppWiring.h"

namespace tl::test {
namespace {

struct FeedbackCase {
    const char* message;
    const char* effect;
    const char* mood;
};

class AnswerFeedback : public ::testing::TestWithParam<FeedbackCase> {};

// On the real game scene: the effect on the effects source and the mascot's mood.
TEST_P(AnswerFeedback, EffectAndMascotMood) {
    const FeedbackCase& c = GetParam();
    TestEngine te;
    wireApp(te, {.coarsePictures = true});
    te->scenes().loadNow("GameScene");
    te.frames(1);  // the effects player listens from its first frame on
    const size_t before = te.mark();
    te->bus().publish(nullptr, c.message, 1);

    const auto fx = te.playsSince(before, "AudioFx");
    // The fatal check stops the test here, so fx[0] is not read from an empty list.
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0].clip, c.effect);
    EXPECT_TRUE(te.playsSince(before, "QuestionAudio").empty());
    EXPECT_EQ(te->scenes().find("Mascot")->get<Animator>()->state(), c.mood);
    const auto anim = te.eventsSince(before, "anim");
    ASSERT_EQ(anim.size(), 1u);
    EXPECT_EQ(anim[0]["state"], c.mood);
}

// The message doubles as the test name, so messages must stay unique and free of spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(App, AnswerFeedback,
                         ::testing::Values(FeedbackCase{"OnCorrect", "audio/fx/correct", "Yes"},
                                           FeedbackCase{"OnWrong", "audio/fx/wrong", "No"}),
                         [](const auto& info) { return std::string(info.param.message); });

}  // namespace
}  // namespace tl::test
