/*
 * Samples the mascot's motions as plain functions of time, with no engine or scene, and checks the
 * shape of each movement by ranges rather than exact curves. Two tests run over every motion in
 * kMotions, for rest at both ends and for small steps between; the others look at the phases of a
 * single motion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/question/Poses.h"

namespace tl {
namespace {

constexpr float kDuration = 1.2f;

// Rest means no offset, no turn and a scale of 1, not 0.
void expectAtRest(const MascotPose& p) {
    EXPECT_NEAR(p.offsetX, 0.0f, 1e-4);
    EXPECT_NEAR(p.offsetY, 0.0f, 1e-4);
    EXPECT_NEAR(p.scale, 1.0f, 1e-4);
    EXPECT_NEAR(p.angle, 0.0f, 1e-3);
}

// Gives the motions one signature. The length is the time at which rest is due again: one period
// for idle, the full duration for the other two.
struct Motion {
    const char* name;
    std::function<MascotPose(float)> at;
    float length;
};

const Motion kMotions[] = {
    {"idle", [](float t) { return idleBob(t); }, kIdlePeriod},
    {"happy", [](float t) { return happyJump(t, kDuration); }, kDuration},
    {"sad", [](float t) { return sadShake(t, kDuration); }, kDuration},
};

// Moving between states goes through the rest pose, so nothing jumps when the state changes.
TEST(MascotPoses, StartAndEndAtRest) {
    for (const Motion& m : kMotions) {
        SCOPED_TRACE(m.name);
        expectAtRest(m.at(0.0f));
        expectAtRest(m.at(m.length));
    }
    // Times before the start and after the end must give rest too, as must a zero duration, where
    // time divided by duration has no finite value.
    expectAtRest(happyJump(-1.0f, kDuration));
    expectAtRest(sadShake(kDuration + 3.0f, kDuration));
    expectAtRest(happyJump(0.3f, 0.0f));
}

TEST(MascotPoses, MoveSmoothly) {
    constexpr float kStep = 1.0f / 60.0f;
    for (const Motion& m : kMotions) {
        SCOPED_TRACE(m.name);
        MascotPose prev = m.at(0.0f);
        for (float t = kStep; t <= m.length; t += kStep) {
            const MascotPose p = m.at(t);
            // Limits hold per sixtieth of a second, so 0.1 here allows a speed of up to 6 units a
            // second.
            EXPECT_LT(std::fabs(p.offsetY - prev.offsetY), 0.1f) << "t " << t;
            EXPECT_LT(std::fabs(p.offsetX - prev.offsetX), 0.05f) << "t " << t;
            EXPECT_LT(std::fabs(p.scale - prev.scale), 0.05f) << "t " << t;
            EXPECT_LT(std::fabs(p.angle - prev.angle), 3.0f) << "t " << t;
            prev = p;
        }
    }
}

TEST(MascotPoses, IdleBobsGentlyRestsBetweenBreathsAndRepeats) {
    float highest = 0.0f;
    for (float t = 0.0f; t < kIdlePeriod; t += 0.05f) {
        const MascotPose p = idleBob(t);
        EXPECT_GE(p.offsetY, -1e-4f);
        highest = std::max(highest, p.offsetY);
        if (t >= kIdleBreath) expectAtRest(p);
        // Shifting by two whole periods shows that the motion keeps repeating beyond its first
        // cycle.
        const MascotPose later = idleBob(t + 2 * kIdlePeriod);
        EXPECT_NEAR(later.offsetY, p.offsetY, 1e-4);
        EXPECT_NEAR(later.scale, p.scale, 1e-4);
    }
    EXPECT_GT(highest, 0.02f);
    EXPECT_LT(highest, 0.3f);
    EXPECT_GT(idleBob(kIdleBreath / 2).offsetY, highest * 0.9f) << "the breath's top is half way through it";
}

TEST(MascotPoses, HappyJumpSquashesLeapsAndLands) {
    // Takes a fraction of the jump, so 0.475 means 0.57 seconds. That point lies midway between
    // 0.3 and 0.65, and the height must be lower at both.
    auto at = [](float u) { return happyJump(u * kDuration, kDuration); };
    EXPECT_LT(at(0.1f).scale, 0.95f) << "crouch";
    EXPECT_NEAR(at(0.1f).offsetY, 0.0f, 1e-4) << "feet on the ground while crouching";
    EXPECT_GT(at(0.3f).scale, 1.03f) << "stretched on the way up";
    const float peak = at(0.475f).offsetY;
    EXPECT_GT(peak, 0.5f);
    EXPECT_GT(peak, at(0.3f).offsetY);
    EXPECT_GT(peak, at(0.65f).offsetY);
    EXPECT_LT(at(0.85f).scale, 0.95f) << "squash on landing";
    EXPECT_NEAR(at(0.85f).offsetY, 0.0f, 1e-4);
}

TEST(MascotPoses, SadShakeSwingsBothWaysAndFades) {
    // The extremes start at zero, so a shake to one side only leaves the other at zero and fails.
    float left = 0.0f, right = 0.0f, early = 0.0f, late = 0.0f;
    for (float u = 0.0f; u <= 1.0f; u += 0.01f) {
        const MascotPose p = sadShake(u * kDuration, kDuration);
        left = std::min(left, p.angle);
        right = std::max(right, p.angle);
        // A product that is not negative means both values share a sign or one is zero.
        EXPECT_GE(p.offsetX * p.angle, 0.0f) << "the head sways the way it turns";
        EXPECT_LE(p.offsetY, 1e-4f) << "droops, never lifts";
        // Bound by reference, so the next line updates the chosen maximum. Everything from one
        // third onwards counts as late.
        float& third = u < 1.0f / 3.0f ? early : late;
        third = std::max(third, std::fabs(p.angle));
    }
    EXPECT_LT(left, -5.0f);
    EXPECT_GT(right, 5.0f);
    EXPECT_GT(early, late);
}

}  // namespace
}  // namespace tl
