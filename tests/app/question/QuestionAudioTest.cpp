/*
 * Publishes question and phrase messages to a voice object and checks, from the recorded plays,
 * which clips were started and when. The fixture wires the app's services, builds a scene with
 * just that object and lets one frame pass before a test speaks to it. Each test takes a mark,
 * publishes, advances game time and reads the plays since the mark. The test for an audible device
 * wires its own engine, because there decoding runs on workers that have to be drained.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/BoardScene.h"
#include "app/question/QuestionAudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "support/AppWiring.h"

namespace tl::test {
namespace {

// The lateness allowed for a clip that has to wait for the one before it, as its start may fall on
// the next frame.
constexpr double kFrame = 1.0 / 30;
constexpr double kStamp = 1e-3;  // the trace keeps game time to a tenth of a millisecond

// A scene of the voice object alone, on the app's services, one frame in.
void buildVoice(TestEngine& te) {
    te.build(
        [](Scene& s) {
            SceneObject& voice = s.create("QuestionAudio");
            voice.add<AudioSource>();
            voice.add<QuestionAudioManager>();
        },
        "Voice");
    te.frames(1);
}

// The voice object alone, on the shipped clips with no sound device.
class QuestionAudioTest : public ::testing::Test {
  protected:
    // The wiring comes first so that the services are in place when the voice object is created
    // and gets its first frame.
    void SetUp() override {
        wireApp(te, {.scenes = false});
        buildVoice(te);
    }
    // A missing clip fails the test but still returns 0.0, since a fatal assertion can't be used
    // in a function that returns a value.
    double lengthOf(const std::string& clip) {
        auto c = te->service<AudioSystem>()->load(clip);
        EXPECT_TRUE(c) << clip << " is not in the assets";
        return c ? c->length() : 0.0;
    }
    size_t mark() const { return te.mark(); }
    std::vector<std::string> clips(const std::vector<TestEngine::Played>& plays) {
        std::vector<std::string> out;
        for (const auto& p : plays) out.push_back(p.clip);
        return out;
    }

    TestEngine te;
};

// An unknown item leaves just the opening clip, as with Mauve, and an unknown game leaves the list
// empty, meaning silence.
struct SpokenCase {
    const char* key;
    const char* item;
    std::vector<std::string> clips;  // in order, each after the one before has played out
};

void PrintTo(const SpokenCase& c, std::ostream* os) {
    *os << c.key << " " << c.item;
}

class SpokenQuestion : public QuestionAudioTest, public ::testing::WithParamInterface<SpokenCase> {};

TEST_P(SpokenQuestion, PartsFollowEachOther) {
    const SpokenCase& c = GetParam();
    double total = 0;
    for (const auto& clip : c.clips) total += lengthOf(clip);
    const size_t before = mark();
    const double askedAt = te->time();
    te->bus().publish(nullptr, "QuestionAudio", StringPair{c.key, c.item});
    // The extra second leaves room for the last part to start late and for an unwanted extra clip
    // to show up in the list.
    te.seconds(total + 1.0);
    const auto plays = te.playsSince(before, "QuestionAudio");
    ASSERT_EQ(clips(plays), c.clips);
    // Reached by the NoSuchGame case, where silence is the right result and plays[0] would not
    // exist.
    if (plays.empty()) return;
    EXPECT_NEAR(plays[0].t, askedAt, kStamp);
    for (size_t i = 1; i < plays.size(); ++i) {
        const double gap = plays[i].t - plays[i - 1].t;
        // The next part is due when the previous clip ends. For a clip of 1 s the accepted gap
        // runs from 0.999 s to about 1.034 s.
        const double due = lengthOf(c.clips[i - 1]);
        EXPECT_GE(gap, due - kStamp) << c.clips[i] << " cut into the clip before";
        EXPECT_LE(gap, due + kFrame + kStamp) << c.clips[i] << " came late";
    }
}

INSTANTIATE_TEST_SUITE_P(
    App, SpokenQuestion,
    ::testing::Values(
        SpokenCase{"ColorGame", "Red", {"audio/questions/which-color-is", "audio/colors/red"}},
        SpokenCase{
            "SizeGame", "bigger", {"audio/questions/which", "audio/questions/is", "audio/questions/bigger"}},
        SpokenCase{"DifferentGame", "", {"audio/questions/which-one-is-different"}},
        SpokenCase{"ColorGame", "Mauve", {"audio/questions/which-color-is"}},
        SpokenCase{"LettersGame", "B", {"audio/questions/which-letter-is", "audio/alphabet/b"}},
        SpokenCase{"ShapesGame", "Star", {"audio/questions/which-shape-is-a", "audio/shapes/star"}},
        SpokenCase{"NumberGame", "7", {"audio/questions/which-number-is", "audio/numbers/7"}},
        SpokenCase{"NoSuchGame", "Red", {}}),
    [](const auto& info) {
        // An empty item is spelled out, giving for example DifferentGame_none.
        return std::string(info.param.key) + "_" + (*info.param.item ? info.param.item : "none");
    });

// The phrase is played at once, yet the item's start is still measured from the question and not
// from the phrase.
TEST_F(QuestionAudioTest, EncouragementDuringTheOpeningKeepsTheItemOnTime) {
    const double opening = lengthOf("audio/questions/which-color-is");
    // Makes sure that the phrase, sent two frames after the question, falls well inside the
    // opening clip.
    ASSERT_GT(opening, 4 * kFrame);
    const size_t before = mark();
    te->bus().publish(nullptr, "QuestionAudio", StringPair{"ColorGame", "Red"});
    const double askedAt = te->time();
    te.frames(2);
    te->bus().publish(nullptr, "NegativeAudio", 1);
    const double encouragedAt = te->time();
    te.seconds(opening + 1.0);
    const auto plays = te.playsSince(before, "QuestionAudio");
    // The opening, the phrase and the colour: the item is neither dropped nor said twice.
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[1].clip.rfind("audio/negative/negative-", 0), 0u) << plays[1].clip;
    EXPECT_NEAR(plays[1].t, encouragedAt, kStamp);
    EXPECT_EQ(plays[2].clip, "audio/colors/red");
    EXPECT_GE(plays[2].t - askedAt, opening - kStamp);
    EXPECT_LE(plays[2].t - askedAt, opening + kFrame + kStamp);
}

// On a device a phrase not decoded yet is decoded off the frame of the answer and said once it
// is; one still waiting when the next question starts is not said over it.
TEST(QuestionAudioOnADevice, APhraseIsSaidOnceDecodedUnlessTheVoiceHasMovedOn) {
    TestEngine te;
    wireApp(te, {.scenes = false, .audible = true});
    if (!te->service<AudioSystem>()->audible()) GTEST_SKIP() << "no audio device, not even the dummy one";
    buildVoice(te);
    const auto phrases = [&](size_t from) {
        std::vector<TestEngine::Played> out;
        for (const auto& p : te.playsSince(from, "QuestionAudio"))
            if (p.clip.rfind("audio/positive/positive-", 0) == 0) out.push_back(p);
        return out;
    };

    size_t before = te.mark();
    const double praisedAt = te->time();
    te->bus().publish(nullptr, "PositiveAudio", 1);
    // Draining before each frame lets a finished decode be picked up by that frame. The loop ends
    // at the first phrase heard, or after 60 rounds so that a lost phrase fails instead of
    // hanging.
    for (int i = 0; i < 60 && phrases(before).empty(); ++i) {
        te->workers().drain();
        te.frames(1);
    }
    ASSERT_EQ(phrases(before).size(), 1u) << "the praise was never said";
    EXPECT_LE(phrases(before)[0].t - praisedAt, 2 * kFrame + kStamp) << "said late";

    // Every phrase asked for once more, each right before a question: none is said after the
    // question's first clip.
    for (int round = 0; round < 2 * QuestionAudioManager::kPhrases; ++round) {
        before = te.mark();
        te->bus().publish(nullptr, "PositiveAudio", 1);
        te->bus().publish(nullptr, "QuestionAudio", StringPair{"ColorGame", "Red"});
        // Drained only after both messages are out, so a phrase that still needed decoding becomes
        // ready when the question has already begun.
        te->workers().drain();
        te.frames(3);
        const auto plays = te.playsSince(before, "QuestionAudio");
        const auto opening = std::find_if(plays.begin(), plays.end(), [](const auto& p) {
            return p.clip == "audio/questions/which-color-is";
        });
        // Without an opening clip the loop below would check nothing and pass. A phrase said
        // before the opening is allowed.
        ASSERT_NE(opening, plays.end());
        for (auto p = opening; p != plays.end(); ++p)
            EXPECT_NE(p->clip.rfind("audio/positive/positive-", 0), 0u)
                << p->clip << " was said over the question";
    }
}

struct PhraseCase {
    const char* type;
    const char* prefix;
};

class Phrases : public QuestionAudioTest, public ::testing::WithParamInterface<PhraseCase> {};

// Comparing sets catches both a phrase that is never chosen and a clip from outside the group.
// With seven phrases drawn evenly, 300 requests would give each about 43 plays.
TEST_P(Phrases, EachOfTheSevenAndNothingElse) {
    const size_t before = mark();
    for (int i = 0; i < 300; ++i) {
        te->bus().publish(nullptr, GetParam().type, 1);
        te.frames(1);
    }
    std::set<std::string> heard;
    for (const auto& p : te.playsSince(before, "QuestionAudio")) heard.insert(p.clip);
    std::set<std::string> expected;
    // Clip numbers start at 1, so the names run from the prefix plus 1 up to the prefix plus
    // kPhrases.
    for (int n = 1; n <= QuestionAudioManager::kPhrases; ++n)
        expected.insert(GetParam().prefix + std::to_string(n));
    EXPECT_EQ(heard, expected);
    // Each request must start a play of its own, although they come just one frame apart.
    EXPECT_EQ(te.playsSince(before, "QuestionAudio").size(), 300u) << "a phrase was not found in the assets";
}

INSTANTIATE_TEST_SUITE_P(App, Phrases,
                         ::testing::Values(PhraseCase{"PositiveAudio", "audio/positive/positive-"},
                                           PhraseCase{"NegativeAudio", "audio/negative/negative-"}),
                         [](const auto& info) { return std::string(info.param.type); });

}  // namespace
}  // namespace tl::test
