/*
 * Checks the life of a particle burst: it starts when its object becomes active, flies, fades and
 * shrinks, and stops by itself. Each test loads a scene with one inactive object, so it can choose
 * the moment of activation, then steps frames and reads the effect through its counters or
 * forEachLook. Lifetimes are fixed by giving both bounds the same value, which lets the tests
 * predict when particles appear and die.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/ParticleEffect.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

SpriteRef dummySprite() {
    auto s = std::make_shared<Sprite>();
    s->name = "p";
    return s;
}

ParticleKind kind(int count, float life, float delay = 0.0f) {
    ParticleKind k;
    k.sprites = {dummySprite()};
    k.count = count;
    k.lifeMin = k.lifeMax = life;
    k.delay = delay;
    return k;
}

// An inactive object "Fx" with an effect, in a scene of its own.
void effectIn(TestEngine& te, std::vector<ParticleKind> kinds, Vec3 at = {}) {
    // Taken by value, so the builder doesn't depend on the arguments of a call that may have
    // returned.
    te->scenes().add("Fx", [kinds, at](Scene& s) {
        SceneObject& o = s.create("Fx");
        o.setPosition(at);
        o.add<ParticleEffect>().kinds = kinds;
        o.setActive(false);
    });
    te->scenes().loadNow("Fx");
}

// Finding by name sees active objects only, so walk the tree.
SceneObject& fxObject(TestEngine& te) {
    SceneObject* found = nullptr;
    te->scenes().forEachObject([&](SceneObject& o) {
        if (o.name() == "Fx") found = &o;
    });
    // The function returns a reference, and the ASSERT macros work only in functions returning
    // void, so a missing object ends the test by an exception.
    if (!found) throw std::runtime_error("no Fx");
    return *found;
}

TEST(ParticleEffect, BurstsOnceEachActivationAndStopsByItself) {
    TestEngine te;
    // Five particles live from 0 to 0.3 s and three from 0.1 to 0.3 s, so both kinds run out at
    // about the same time.
    effectIn(te, {kind(5, 0.3f), kind(3, 0.2f, 0.1f)});
    SceneObject& o = fxObject(te);
    auto& fx = *o.get<ParticleEffect>();
    EXPECT_TRUE(fx.isStopped());
    te.frames(3);
    EXPECT_EQ(fx.alive(), 0) << "an inactive effect emits nothing";

    for (int activation = 1; activation <= 2; ++activation) {
        SCOPED_TRACE(activation);
        o.setActive(true);
        EXPECT_FALSE(fx.isStopped()) << "from the moment it is active it counts as emitting";
        const size_t capacity = fx.capacity();
        // Room for both kinds, 5 + 3, is there from activation on; the loop below checks that it
        // doesn't grow.
        EXPECT_GE(capacity, 8u);
        te.frames(1);
        EXPECT_EQ(fx.alive(), 5);
        EXPECT_TRUE(fx.isEmitting()) << "the delayed kind is still to come";
        // With the frame before, about 0.13 s have passed: the delayed three are out and none of
        // the first five has died yet.
        te.seconds(0.1);
        EXPECT_EQ(fx.alive(), 8);
        EXPECT_FALSE(fx.isEmitting());
        int frames = 0;
        while (!fx.isStopped() && frames < 300) {
            te.frames(1);
            ++frames;
            EXPECT_EQ(fx.capacity(), capacity) << "no storage is made while it runs";
        }
        EXPECT_TRUE(fx.isStopped());
        // Of the 0.3 s, 0.1 were spent in the wait above, which leaves about 0.2 s or six frames.
        // The margin allows about two frames either way.
        EXPECT_NEAR(frames / 30.0, 0.3 - 0.1, 0.07) << "stops when its longest-lived particle dies";
        te.seconds(3.0);
        EXPECT_TRUE(fx.isStopped()) << "it never loops";
        EXPECT_EQ(fx.alive(), 0);
        // Switching off readies the effect for the second turn, which has to behave just like the
        // first.
        o.setActive(false);
    }
}

TEST(ParticleEffect, ParticlesFlyOutFromWhereTheBurstStartedThenFadeAndShrink) {
    TestEngine te;
    ParticleKind k = kind(20, 1.0f);
    k.speedMin = 2.0f;
    k.speedMax = 3.0f;
    k.sizeMin = k.sizeMax = 0.5f;
    // Without growing in, the particles have their full 0.5 height from the start, so the first
    // height check can be exact.
    k.growIn = 0.0f;
    k.fadeFrom = 0.5f;
    k.endScale = 0.0f;
    effectIn(te, {k}, {3, 1, 0});
    SceneObject& o = fxObject(te);
    auto& fx = *o.get<ParticleEffect>();
    o.setActive(true);
    o.setPosition({-4, 2, 0});  // moved after activation, before its first frame: the burst starts here
    te.frames(1);
    o.setPosition({6, -4, 0});  // moved while playing: the particles stay in the world
    te.seconds(0.3);
    const Vec3 origin{-4, 2, 0};
    int seen = 0;
    fx.forEachLook([&](const ParticleEffect::Look& l, const SpriteRef&) {
        ++seen;
        const float d = (l.rect.center() - origin).length();
        // After roughly a third of a second at speeds from 2 to 3, each particle must lie between
        // 0.5 and 1.05 from the origin. Measuring from the second position rules out both the
        // place of activation and the later move.
        EXPECT_GT(d, 2.0f * 0.25f);
        EXPECT_LT(d, 3.0f * 0.35f);
        EXPECT_EQ(l.tint.a, 255) << "no fading before half its life";
        EXPECT_NEAR(l.rect.height(), 0.5f, 1e-4f);
    });
    EXPECT_EQ(seen, 20);
    // Brings the particles to between 0.85 and 0.9 of their one-second life, well past the half
    // where fading begins.
    te.seconds(0.55);
    seen = 0;
    fx.forEachLook([&](const ParticleEffect::Look& l, const SpriteRef&) {
        ++seen;
        EXPECT_LT(l.tint.a, 128) << "fading near its end";
        EXPECT_LT(l.rect.height(), 0.2f) << "shrinking near its end";
    });
    EXPECT_EQ(seen, 20);
}

TEST(ParticleEffect, AnUprightKindIsDrawnUnturnedAndFliesExactlyAsATurningOne) {
    // The same burst twice, its kind turning and upright: only the angle may differ.
    std::vector<ParticleEffect::Look> looks[2];
    // Each turn gets a fresh engine, and the positions are compared for exact equality. That holds
    // only if both bursts draw the same random values, so being upright must not change what is
    // drawn for the rest.
    for (int upright = 0; upright < 2; ++upright) {
        TestEngine te;
        ParticleKind k = kind(12, 1.0f);
        k.spinMin = 90.0f;
        k.spinMax = 200.0f;
        k.upright = upright == 1;
        effectIn(te, {k});
        fxObject(te).setActive(true);
        te.frames(6);
        fxObject(te).get<ParticleEffect>()->forEachLook(
            [&](const ParticleEffect::Look& l, const SpriteRef&) { looks[upright].push_back(l); });
    }
    // These stop the test before the loop could index past the shorter list.
    ASSERT_EQ(looks[0].size(), 12u);
    ASSERT_EQ(looks[1].size(), looks[0].size());
    for (size_t i = 0; i < looks[0].size(); ++i) {
        const auto &turning = looks[0][i], &upright = looks[1][i];
        // The slowest spin is 90, so after six frames no turning particle should still be at 0.
        EXPECT_NE(turning.angle, 0.0f);
        EXPECT_EQ(upright.angle, 0.0f);
        EXPECT_EQ(upright.rect.center().x, turning.rect.center().x);
        EXPECT_EQ(upright.rect.center().y, turning.rect.center().y);
        EXPECT_EQ(upright.rect.height(), turning.rect.height());
        EXPECT_EQ(upright.tint.a, turning.tint.a);
    }
}

}  // namespace
}  // namespace tl::test
