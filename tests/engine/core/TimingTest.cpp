/*
 * Covers what makes timing and chance repeatable: routines that wait on game time, a seeded random
 * generator and the tick clocks. Routine cases start coroutines on the host component and advance
 * the engine by whole frames, so the moment of resumption can be counted exactly. The other cases
 * need no engine.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/base/Random.h"
#include "engine/core/Clock.h"
#include "support/HostScene.h"
#include "support/TestSupport.h"

namespace tl {
namespace {

using test::Host;
using TimingTest = test::HostSceneTest;

TEST_F(TimingTest, RoutineRunsToItsFirstWaitAtOnceAndResumesOnGameTime) {
    std::vector<std::pair<int, double>> marks;  // (step, game time)
    // Engine and list are passed as arguments, since captures of this temporary lambda would be
    // gone when the routine resumes.
    host->startRoutine([](Engine* e, std::vector<std::pair<int, double>>* m) -> Routine {
        m->emplace_back(0, e->time());
        co_await waitSeconds(2);
        m->emplace_back(1, e->time());
        co_await nextFrame();
        m->emplace_back(2, e->time());
    }(&*te, &marks));
    ASSERT_EQ(marks.size(), 1u);
    // 59 frames make about 1.97 s, just short of the 2 s wait.
    te.frames(59);
    EXPECT_EQ(marks.size(), 1u);
    te.frames(1);  // 60 frames of 1/30 s
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[1].second, 2.0, 1e-6);
    te.frames(1);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(te->routines().size(), 0u);
}

TEST_F(TimingTest, RoutinesEndWithTheirComponentAndWithStopAll) {
    int resumed = 0;
    auto waiter = [](int* n) -> Routine {
        co_await waitSeconds(0.1);
        ++*n;
    };
    host->startRoutine(waiter(&resumed));
    host->setEnabled(false);
    host->setEnabled(true);
    host->startRoutine(waiter(&resumed));
    host->stopAllRoutines();
    // A routine that stops its own component's routines ends at its next wait.
    host->startRoutine([](Host* h, int* n) -> Routine {
        co_await nextFrame();
        h->stopAllRoutines();
        ++*n;
        co_await nextFrame();
        *n += 100;
    }(host, &resumed));
    te.seconds(1);
    // The 1 comes from the last routine, after it stopped itself. Either waiter would have added
    // another, and running on past its second wait would have added 100.
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(te->routines().count(host), 0u);
}

TEST(RandomTest, RangeExcludesTheUpperBoundAndSeedRepeats) {
    Random r;
    r.seed(-12345);
    std::set<int> seen;
    std::vector<int> first;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(1, 8);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 8);
        seen.insert(v);
        if (i < 10) first.push_back(v);
    }
    // All seven values from 1 to 7 turn up in 2000 draws, so both ends of the range are reachable.
    EXPECT_EQ(seen.size(), 7u);
    r.seed(-12345);
    for (int v : first) EXPECT_EQ(r.range(1, 8), v);
    // An empty range returns its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
}

TEST(ClockTest, SeedTicksAreTheLowBitsAsASignedValue) {
    // 2026-01-01 00:00 local counted from year 1.
    const int64_t ticks = kUnixEpochTicks + 1767225600LL * 10'000'000LL;
    FixedClock c(ticks);
    EXPECT_EQ(c.seedTicks(), static_cast<int32_t>(static_cast<uint32_t>(ticks & 0xffffffff)));
    // The low 32 bits are all ones, which read as a signed number is -1.
    FixedClock low(0x00000000ffffffffLL);
    EXPECT_EQ(low.seedTicks(), -1);
    // The system clock is within a day of UTC and counts from year 1.
    const int64_t now = SystemClock().localTicks();
    // Microseconds times 10 give ticks of 100 ns, the unit localTicks() uses.
    const int64_t utc = kUnixEpochTicks + std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                                  .count() *
                                              10;
    EXPECT_LT(std::llabs(now - utc), 24LL * 3600 * 10'000'000LL);
}

}  // namespace
}  // namespace tl
