/*
 * Checks how game time reaches an engine's clock and how FrameLoop drives that engine. The clock
 * cases step the engine by hand and compare ticks, while the loop cases pass a poll callback that
 * counts its calls, ends the loop or quits the engine. Each pass polls first and steps afterwards,
 * and the frame counts rest on that order.
 */
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "support/TestSupport.h"

namespace tl {
namespace {

TEST(GameTimeClock, StartsAtItsTicksAndFollowsGameTime) {
    EngineOptions o;
    o.echoLog = false;
    o.clockStart = 638000000000000000LL;
    Engine engine(o);
    ASSERT_NE(engine.gameClock(), nullptr);
    EXPECT_EQ(engine.clock().localTicks(), 638000000000000000LL);
    for (int i = 0; i < 30; ++i) engine.step(0.1);
    // Thirty steps of 0.1 s make 3 s, or 3.0e7 ticks at ten million a second; the margin of 10
    // ticks absorbs rounding.
    EXPECT_NEAR(static_cast<double>(engine.clock().localTicks() - 638000000000000000LL), 3.0e7, 10.0);
    engine.gameClock()->advanceSeconds(2.0);
    EXPECT_NEAR(static_cast<double>(engine.clock().localTicks() - 638000000000000000LL), 5.0e7, 10.0)
        << "moved on without game time passing";
}

TEST(GameTimeClock, AnInjectedClockWins) {
    EngineOptions o;
    o.echoLog = false;
    o.clock = std::make_shared<FixedClock>(5);
    // With both options set, clockStart is ignored and no game clock exists, so stepping leaves
    // the ticks at 5.
    o.clockStart = 7;
    Engine engine(o);
    EXPECT_EQ(engine.gameClock(), nullptr);
    engine.step(1.0);
    EXPECT_EQ(engine.clock().localTicks(), 5);
}

TEST(FrameLoop, PollsThenStepsOneFrameAtATime) {
    test::TestEngine te;
    int polls = 0;
    FrameLoop loop(*te, [&](Engine& e) {
        ++polls;
        EXPECT_EQ(e.frame(), polls - 1) << "input is read before the frame steps";
        return true;
    });
    EXPECT_TRUE(loop.runOne());
    EXPECT_TRUE(loop.runOne());
    EXPECT_EQ(te->frame(), 2);
    EXPECT_GE(te->time(), 0.0);
    EXPECT_LE(te->time(), 2 * FrameLoop::kMaxFrameTime) << "a stall never jumps game time far";
}

TEST(FrameLoop, EndsWhenTheWindowClosesOrTheEngineQuits) {
    test::TestEngine te;
    int polls = 0;
    // Polls 1 and 2 return true and are each followed by a frame; poll 3 returns false.
    FrameLoop closing(*te, [&](Engine&) { return ++polls < 3; });
    closing.run();
    EXPECT_EQ(te->frame(), 2) << "the third poll closed the window before its frame";
    EXPECT_TRUE(te->quitting()) << "run() quits the engine at the end";

    test::TestEngine other;
    FrameLoop quitting(*other, [](Engine& e) {
        // Quitting inside the poll keeps that pass from stepping, so the count stays at 4.
        if (e.frame() == 4) e.quit();
        return true;
    });
    quitting.run();
    EXPECT_EQ(other->frame(), 4);
    EXPECT_FALSE(quitting.runOne());
}

}  // namespace
}  // namespace tl
