/*
 * Checks that tweens run for their set time in frames of 1/30 s, call back once and are dropped
 * with their target. Tweens started from the host's hook begin to advance in the following frame,
 * so those tests run one extra frame first.
 */
#include <gtest/gtest.h>

#include "support/HostScene.h"

namespace tl {
namespace {

using TweenerTest = test::HostSceneTest;

TEST_F(TweenerTest, MoveAndScaleRunTheirDurationsAndCallBackOnce) {
    obj->setPosition({0, 0, 0});
    int moved = 0, scaled = 0;
    host->once = [&] {
        te->tweener().move(*obj, {4, 2, 0}, 1.0f).onComplete([&] { ++moved; });
        te->tweener().scale(*obj, {2, 2, 2}, 3.0f).onComplete([&] { ++scaled; });
    };
    te.frames(1);  // the frame of the "tap": the tweens start advancing with the next one
    // A 1 s move takes 30 frames, so after 29 it must not have called back.
    te.frames(29);
    EXPECT_EQ(moved, 0);
    EXPECT_GT(obj->position().x, 3.5f) << "eased out: most of the way by the end";
    te.frames(1);
    EXPECT_EQ(moved, 1);
    EXPECT_TRUE(nearlyEqual(obj->position(), {4, 2, 0}));
    EXPECT_LT(obj->localScale().x, 2.0f);
    // With the 30 frames already run this makes 90, the full 3 s of the scaling.
    te.frames(60);
    EXPECT_EQ(scaled, 1);
    EXPECT_TRUE(nearlyEqual(obj->localScale(), {2, 2, 2}));
    te.frames(30);
    EXPECT_EQ(moved + scaled, 2);
}

TEST_F(TweenerTest, TweenOfADestroyedObjectIsDroppedWithoutCallback) {
    bool called = false;
    te->tweener().move(*obj, {1, 1, 0}, 0.5f).onComplete([&] { called = true; });
    // Three frames are 0.1 s, so the tween is still under way when its object goes.
    te.frames(3);
    te->scenes().destroy(*obj);
    te.frames(30);
    EXPECT_FALSE(called);
    EXPECT_EQ(te->tweener().count(), 0u);
}

TEST_F(TweenerTest, ShakeKeepsToItsDirectionAndReturnsHome) {
    obj->setPosition({1, 1, 0});
    bool done = false;
    host->once = [&] { te->tweener().shake(*obj, 0.5f, {1, 0, 0}, 100, 0).onComplete([&] { done = true; }); };
    te.frames(1);
    float minX = 1, maxX = 1;
    // Fifteen frames cover the 0.5 s exactly; the extremes collected here show that the object
    // swung to both sides of x = 1.
    for (int i = 0; i < 15; ++i) {
        te.frames(1);
        EXPECT_FLOAT_EQ(obj->position().y, 1.0f) << "randomness 0 shakes sideways only";
        minX = std::min(minX, obj->position().x);
        maxX = std::max(maxX, obj->position().x);
    }
    EXPECT_TRUE(done);
    EXPECT_LT(minX, 0.9f);
    EXPECT_GT(maxX, 1.1f);
    EXPECT_TRUE(nearlyEqual(obj->position(), {1, 1, 0}));
}

}  // namespace
}  // namespace tl
