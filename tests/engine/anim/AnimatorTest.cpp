/*
 * Tests how an animator enters, times and leaves its states. The fixture builds a mascot whose
 * states record the pose time they receive, and the tests step the engine at thirty frames a
 * second and compare those records with the trace's anim events. The later tests turn on the
 * ambient rate, where loops move in coarse steps of the engine's clock while one-shot reactions
 * keep their own time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "support/TestSupport.h"

namespace tl {
namespace {

// One call of a state's apply function: which state, and the time it was given.
struct Applied {
    std::string state;
    float t;
};

// A mascot with a looping Idle, a half-second Happy and a looping Dance; every apply is recorded.
class AnimatorTest : public ::testing::Test {
  protected:
    // The extra function runs while the scene is still being built, after the states are added and
    // before the animator wakes. This lets a test play a state or add another one ahead of waking.
    void build(bool withIdle = true, std::function<void(Animator&)> before = {}) {
        te.build([=, this](Scene& s) {
            anim = &s.create("Mascot", &s.create("Stage")).add<Animator>();
            if (withIdle) anim->addState(state("Idle", 2.0f, true));
            anim->addState(state("Happy", 0.5f, false));
            anim->addState(state("Dance", 0.5f, true));
            if (before) before(*anim);
        });
    }
    AnimState state(const std::string& name, float duration, bool loop) {
        // The name is copied into the function, which is still called long after this helper has
        // returned.
        return {name, duration, loop, "", [this, name](float t, Animator&) { applied.push_back({name, t}); }};
    }
    std::vector<std::string> animEvents() {
        std::vector<std::string> out;
        for (const auto& e : te->trace().events())
            if (e["event"] == "anim") {
                EXPECT_EQ(e["object"], "Stage/Mascot");
                out.push_back(e["state"]);
            }
        return out;
    }

    std::vector<Applied> applied;  // outlives the engine, whose teardown may still call in
    test::TestEngine te;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, WakesInIdleWithItsFirstPose) {
    build();
    EXPECT_EQ(anim->state(), "Idle");
    // Waking alone applies the pose once, at time 0, before a test steps any frame.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].state, "Idle");
    EXPECT_FLOAT_EQ(applied[0].t, 0.0f);
    EXPECT_EQ(animEvents(), std::vector<std::string>{"Idle"});
}

TEST_F(AnimatorTest, StatePlayedBeforeWakingIsKept) {
    build(true, [](Animator& a) { a.play("Happy"); });
    EXPECT_EQ(anim->state(), "Happy");
    // Just one event: Idle was not entered first and then replaced.
    EXPECT_EQ(animEvents(), std::vector<std::string>{"Happy"});
}

TEST_F(AnimatorTest, PlayEntersAtOnce) {
    build();
    te.frames(3);
    // The records of waking and of the first three frames are dropped, so what follows comes from
    // play() alone.
    applied.clear();
    te->trace().clear();
    anim->play("Happy");
    EXPECT_EQ(anim->state(), "Happy");
    ASSERT_EQ(applied.size(), 1u) << "posed before the next frame";
    EXPECT_EQ(applied[0].state, "Happy");
    EXPECT_FLOAT_EQ(applied[0].t, 0.0f);
    EXPECT_EQ(animEvents(), std::vector<std::string>{"Happy"});
    nlohmann::json j;
    anim->describe(j);
    EXPECT_EQ(j["anim"], "Happy");
}

TEST_F(AnimatorTest, ApplyGetsTheTimeSinceEnteringTheState) {
    build();
    te.frames(10);
    // Ten frames plus the pose applied on waking. That one has index 0, so entry i was applied
    // i/30 s after entering the state.
    ASSERT_EQ(applied.size(), 11u);
    for (size_t i = 1; i < applied.size(); ++i) {
        EXPECT_EQ(applied[i].state, "Idle");
        EXPECT_NEAR(applied[i].t, i / 30.0f, 1e-4) << "frame " << i;
    }
    anim->play("Dance");
    te.frames(2);
    EXPECT_NEAR(applied.back().t, 2 / 30.0f, 1e-4) << "a new state starts its own clock";
}

TEST_F(AnimatorTest, OnlyStatesThatDoNotLoopReturnToIdle) {
    const struct {
        const char* name;
        // Both last half a second and are checked at 0.4 s and 0.6 s, on either side of the end.
        // Happy has gone back to Idle by then, while Dance has wrapped round and goes on.
        const char* afterDuration;
    } cases[] = {{"Happy", "Idle"}, {"Dance", "Dance"}};
    build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        anim->play(c.name);
        te.seconds(0.4);
        EXPECT_EQ(anim->state(), c.name);
        te.seconds(0.2);
        EXPECT_EQ(anim->state(), c.afterDuration);
        te.seconds(2.0);
        EXPECT_EQ(anim->state(), c.afterDuration);
    }
    // A loop that wraps is not entered again, so Dance appears once although it ran for over two
    // seconds.
    EXPECT_EQ(animEvents(), (std::vector<std::string>{"Idle", "Happy", "Idle", "Dance"}));
    EXPECT_EQ(applied.back().state, "Dance");
}

TEST_F(AnimatorTest, ReturnToIdleStartsIdleFromZero) {
    build();
    anim->play("Happy");
    te.seconds(0.5);
    ASSERT_EQ(anim->state(), "Idle");
    // Searches backwards for the last pose that was not Idle. In a reversed range the previous
    // element is the one applied just after it, which is the first pose of the new Idle. The
    // assertion below makes sure there is such an element before std::prev is used.
    const auto first =
        std::find_if(applied.rbegin(), applied.rend(), [](auto& a) { return a.state != "Idle"; });
    ASSERT_NE(first, applied.rbegin());
    EXPECT_FLOAT_EQ(std::prev(first)->t, 0.0f);
}

TEST_F(AnimatorTest, WithoutIdleTheLastPoseIsHeld) {
    build(/*withIdle=*/false);
    EXPECT_EQ(anim->state(), "") << "no default state to wake in";
    anim->play("Happy");
    te.seconds(1.0);
    EXPECT_EQ(anim->state(), "Happy");
    // One second has passed, but the time given stops at the state's duration of 0.5 s.
    EXPECT_FLOAT_EQ(applied.back().t, 0.5f);
}

TEST_F(AnimatorTest, UnknownStateIsIgnoredAndReportedOnce) {
    build();
    anim->play("Happy");
    te->log().clear();
    te->trace().clear();
    anim->play("Cartwheel");
    anim->play("Cartwheel");
    EXPECT_EQ(anim->state(), "Happy");
    // Two failed calls leave one log line, and no state is entered again.
    EXPECT_EQ(te->log().lines().size(), 1u);
    EXPECT_TRUE(animEvents().empty());
}

TEST_F(AnimatorTest, CloneHasTheStatesAndWakesInIdle) {
    build();
    anim->play("Dance");
    SceneObject& copy = te->scenes().instantiate(anim->object());
    auto* twin = copy.get<Animator>();
    ASSERT_NE(twin, nullptr);
    // The copy gets the states but not the one being played: the original is in Dance, yet the
    // twin starts in Idle. From then on each plays on its own.
    EXPECT_EQ(twin->state(), "Idle");
    twin->play("Happy");
    EXPECT_EQ(twin->state(), "Happy");
    EXPECT_EQ(anim->state(), "Dance");
}

// With ambient steps on (the browser), a loop moves only when the engine's clock crosses a step,
// and on the beat of its own length: two mascots whose loops began apart move in the same frames.
TEST_F(AnimatorTest, LoopsInAmbientStepsKeepTheBeatOfTheirLength) {
    // Ten steps a second, so a loop's pose may change every 0.1 s.
    te->setAmbientRate(10);
    std::vector<Applied> other;
    SceneObject* late = nullptr;
    build(true, [&](Animator& first) {
        late = &first.object().scene().create("Late");
        late->add<Animator>().addState({"Idle", 2.0f, true, "", [&other](float t, Animator&) {
                                            other.push_back({"Idle", t});
                                        }});
        // While inactive it does not wake, so its loop can be started later than the first one's.
        late->setActive(false);
    });
    te.frames(7);           // 0.23 s in: off the beat and off the step
    late->setActive(true);  // its loop starts now
    applied.clear();
    other.clear();
    // The next multiple of the two-second loop: at 0.23 s, 0.23 / 2 rounds up to 1, which gives
    // 2.0 s.
    const double lateBeat = std::ceil(te->time() / 2.0) * 2.0;
    std::vector<double> at;
    for (int f = 0; f < 150; ++f) {
        te.frames(1);
        at.push_back(te->time());
    }
    // A pose is applied in every frame even when its time has not changed, so the same index means
    // the same frame in all three lists.
    ASSERT_EQ(applied.size(), at.size());
    ASSERT_EQ(other.size(), at.size());
    int steps = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        const float t = applied[i].t;
        EXPECT_NEAR(t * 10.0f, std::round(t * 10.0f), 1e-3f) << "a pose in steps of 0.1 s, at " << at[i];
        // The engine's clock is rounded down to a step and then wrapped at the loop's length:
        // 2.333 s becomes 2.3, and so 0.3. The small addition keeps a time that falls just short
        // of a step through rounding from counting as the step before.
        EXPECT_NEAR(t, std::fmod(std::floor(at[i] * 10.0 + 1e-6) / 10.0, 2.0), 1e-3)
            << "on the beat, at " << at[i];
        if (i > 0 && t != applied[i - 1].t) ++steps;
        // The late one rests at its first pose until the beat, then moves with the first.
        if (at[i] < lateBeat - 1e-6)
            EXPECT_FLOAT_EQ(other[i].t, 0.0f) << "at " << at[i];
        else
            EXPECT_FLOAT_EQ(other[i].t, t) << "at " << at[i];
    }
    // 150 frames are five seconds; the tolerance covers the steps at either end.
    EXPECT_NEAR(steps, 50, 2) << "ten steps a second";
    // Makes sure the run went well past the beat, so both branches above were used.
    EXPECT_GT(at.back(), lateBeat + 1.0);
}

TEST_F(AnimatorTest, ALoopOfFewPixelsTakesCoarserAmbientStepsOnTheFinerOnes) {
    te->setAmbientRate(10);
    build(true, [this](Animator& a) {
        AnimState slow = state("Idle", 2.0f, true);
        // Three ambient steps of 0.1 s make one step of this loop 0.3 s long.
        slow.ambientSteps = 3;
        a.addState(slow);
    });
    applied.clear();
    std::vector<double> at;
    for (int f = 0; f < 90; ++f) {
        te.frames(1);
        at.push_back(te->time());
    }
    int steps = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        // The steps are counted on the engine's clock and not from the loop's start: at 2.2 s,
        // seven steps have passed, which is 2.1 s, and wrapping at 2 leaves 0.1.
        EXPECT_NEAR(applied[i].t, std::fmod(std::floor(at[i] / 0.3 + 1e-6) * 0.3, 2.0), 1e-3)
            << "at " << at[i];
        if (i > 0 && applied[i].t != applied[i - 1].t) ++steps;
    }
    EXPECT_NEAR(steps, 10, 1) << "a step every 0.3 s over 3 s";
}

TEST_F(AnimatorTest, ReactionsKeepTheirOwnTimeUnderAmbientSteps) {
    te->setAmbientRate(10);
    build();
    // Four frames are 0.133 s, so the reaction starts between two ambient steps.
    te.frames(4);
    anim->play("Happy");
    applied.clear();
    // Five frames are well inside Happy's half second, so it does not return to Idle while being
    // measured.
    te.frames(5);
    ASSERT_EQ(applied.size(), 5u);
    for (size_t i = 0; i < applied.size(); ++i)
        EXPECT_NEAR(applied[i].t, static_cast<float>(i + 1) / 30.0f, 1e-4f) << "every frame, from its start";
}

}  // namespace
}  // namespace tl
