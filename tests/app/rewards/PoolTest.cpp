/*
 * Checks how bursts of particles are handed out when OnParticle is published with a point. A
 * template that has RecycleGameObject gets its copies from an ObjectPool on a holder object, here
 * "BurstObjectPool", and a finished copy is switched off and used again; a template without it
 * gets a new plain copy for each request. The table test replays short scripts of bursts, waits
 * and scene changes, then compares the holder, its children and the engine's map of pools with the
 * row. The other tests cover the reset calls, a disabled manager, two engines at once and the
 * shipped scenes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/rewards/GameObjectUtil.h"
#include "app/rewards/IRecyle.h"
#include "app/rewards/ObjectPool.h"
#include "app/rewards/ParticleManager.h"
#include "app/rewards/RecycleGameObject.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/render/SpriteCache.h"
#include "support/AppWiring.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

// A burst of 0.5 s: long enough to overlap, short enough to finish in a second.
ParticleEffect& burstEffect(SceneObject& o) {
    auto& fx = o.add<ParticleEffect>();
    ParticleKind k;
    k.sprites = {std::make_shared<Sprite>()};
    k.count = 4;
    // Equal bounds take chance out of the lifetime: after run(0.2) a copy is still busy, after
    // run(1.0) it has finished.
    k.lifeMin = k.lifeMax = 0.5f;
    fx.kinds = {k};
    return fx;
}

// "Burst" is a pooled template, "Plain" one without recycling; both inactive, each with a manager.
void buildPoolScene(Scene& s, bool recycled) {
    SceneObject& templ = s.create(recycled ? "Burst" : "Plain");
    burstEffect(templ);
    if (recycled) templ.add<RecycleGameObject>();
    // The template itself must not play or count as a burst; it only serves to be copied.
    templ.setActive(false);
    s.create("ParticleManager").add<ParticleManager>().prefabs = &templ;
}

std::vector<SceneObject*> named(Engine& e, const std::string& name) {
    std::vector<SceneObject*> out;
    // The walk reaches inactive objects as well, which the tests need to count templates and free
    // copies. Objects already marked for destruction are left out, since they are as good as gone.
    e.scenes().forEachObject([&](SceneObject& o) {
        if (o.name() == name && !o.markedForDestroy()) out.push_back(&o);
    });
    return out;
}

// Only a Burst reads the point and only a Run reads the seconds; the helpers below fill the other
// one with zero.
struct Step {
    enum Kind { Burst, Run, ChangeScene } kind;
    Vec3 at{};
    double seconds = 0;
};
Step burst(float x, float y) {
    return {Step::Burst, {x, y, 0}, 0};
}
Step run(double s) {
    return {Step::Run, {}, s};
}
const Step kChange{Step::ChangeScene, {}, 0};

struct PoolCase {
    const char* name;
    bool recycled;
    std::vector<Step> steps;
    size_t holders;     // "BurstObjectPool" objects in the scene
    size_t copies;      // children of the holder
    int activeCopy;     // the index of the one copy in use, -1 for none, -2 for all of them
    Vec3 activeAt;      // where the copy in use stands (when there is one)
    size_t plain;       // plain copies of the template without recycling
    size_t mapEntries;  // pools the engine's map holds
};

class Pool : public ::testing::TestWithParam<PoolCase> {};

TEST_P(Pool, HandsOutCopies) {
    const PoolCase& c = GetParam();
    TestEngine te;
    // Both scenes have the same content, so after a change there is again a manager and a template
    // to answer the next burst.
    te->scenes().add("A", [&](Scene& s) { buildPoolScene(s, c.recycled); });
    te->scenes().add("B", [&](Scene& s) { buildPoolScene(s, c.recycled); });
    te->scenes().loadNow("A");
    te.frames(1);
    for (const Step& st : c.steps) {
        switch (st.kind) {
            case Step::Burst:
                te->bus().publish(nullptr, "OnParticle", st.at);
                break;
            case Step::Run:
                te.seconds(st.seconds);
                break;
            case Step::ChangeScene:
                // The request is carried out during the frame that follows, so the map is looked
                // at only after that frame.
                te->scenes().load("B");
                te.frames(1);
                EXPECT_EQ(GameObjectUtil::poolCount(*te), 0u) << "a scene change empties the map";
                break;
        }
    }
    const auto holders = named(*te, "BurstObjectPool");
    ASSERT_EQ(holders.size(), c.holders);
    EXPECT_EQ(GameObjectUtil::poolCount(*te), c.mapEntries);
    // The walk finds the inactive template too: the row with two plain copies expects 2 + 1 = 3
    // objects, while the recycled rows expect 0.
    EXPECT_EQ(named(*te, "Plain").size(), c.plain + (c.recycled ? 0 : 1)) << "copies plus the template";
    // Rows without recycling have no holder, so there is nothing further to index.
    if (holders.empty()) return;
    const auto& kids = holders[0]->children();
    ASSERT_EQ(kids.size(), c.copies);
    for (size_t i = 0; i < kids.size(); ++i) {
        EXPECT_EQ(kids[i]->name(), "Burst");
        // -2 makes every copy count as in use. -1 equals no index, so every copy has to be off.
        const bool inUse = c.activeCopy == -2 || c.activeCopy == static_cast<int>(i);
        EXPECT_EQ(kids[i]->activeSelf(), inUse) << "copy " << i;
        // The row names a point for a single copy only; with -2 the copies may stand in different
        // places.
        if (inUse && c.activeCopy >= 0) {
            EXPECT_TRUE(nearlyEqual(kids[i]->position(), c.activeAt));
        }
    }
    auto* pool = holders[0]->get<ObjectPool>();
    ASSERT_NE(pool, nullptr);
    // The pool's own list has to agree with the children in the scene, or a copy would be lost to
    // reuse.
    EXPECT_EQ(pool->poolInstances.size(), c.copies);
}

// "ReusesTheLastFreeCopy" traced: the first burst makes copy 0; 0.2 s later that one is still
// busy, so copy 1 is made; after another second both are off, and the third burst takes copy 1,
// the last free one, and moves it to (-2, -1). In the row without recycling the first copy is
// still there a second later, so two bursts leave two copies.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pool,
    ::testing::Values(
        PoolCase{"FirstBurst", true, {burst(1, 2)}, 1, 1, 0, {1, 2, 0}, 0, 1},
        PoolCase{
            "OverlappingBurstsGetACopyEach", true, {burst(1, 2), run(0.2), burst(3, 0)}, 1, 2, -2, {}, 0, 1},
        PoolCase{"ReusesTheLastFreeCopy",
                 true,
                 {burst(1, 2), run(0.2), burst(3, 0), run(1.0), burst(-2, -1)},
                 1,
                 2,
                 1,
                 {-2, -1, 0},
                 0,
                 1},
        PoolCase{"ReusesAStoppedCopyAtTheNewPoint",
                 true,
                 {burst(1, 2), run(1.0), burst(4, 4)},
                 1,
                 1,
                 0,
                 {4, 4, 0},
                 0,
                 1},
        PoolCase{
            "AllCopiesReturnWhenStopped", true, {burst(1, 2), burst(1, 2), run(1.0)}, 1, 2, -1, {}, 0, 1},
        PoolCase{"SceneChangeStartsANewPool",
                 true,
                 {burst(1, 2), run(0.2), kChange, burst(5, 1)},
                 1,
                 1,
                 0,
                 {5, 1, 0},
                 0,
                 1},
        PoolCase{"TwoBurstsInOneFrame", true, {burst(0, 0), burst(0, 0)}, 1, 2, -2, {}, 0, 1},
        PoolCase{"TemplateWithoutRecyclingMakesPlainCopies",
                 false,
                 {burst(1, 1), run(1.0), burst(2, 2)},
                 0,
                 0,
                 -1,
                 {},
                 2,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Records the order of its reset calls.
struct Recorder : ComponentOf<Recorder>, IRecyle {
    // Set on the template and carried over to its copies, so a copy reports to the test's own
    // list.
    std::vector<std::string>* calls = nullptr;
    void Restart() override {
        // Noting the active flag at the time of the call shows whether the object was switched
        // before or after its parts were reset.
        calls->push_back(std::string("restart ") + (object().activeSelf() ? "on" : "off"));
    }
    void Shutdown() override {
        calls->push_back(std::string("shutdown ") + (object().activeSelf() ? "on" : "off"));
    }
};

TEST(PoolRecycle, ResetsItsPartsAfterSwitchingAndLogsEachRequest) {
    TestEngine te;
    std::vector<std::string> calls;
    te->scenes().add("A", [&](Scene& s) {
        SceneObject& templ = s.create("Burst");
        templ.add<Recorder>().calls = &calls;
        burstEffect(templ);
        templ.add<RecycleGameObject>();
        // One recorder stands before RecycleGameObject and one after it, so the parts have to be
        // found whatever their place on the object.
        templ.add<Recorder>().calls = &calls;
        templ.setActive(false);
        s.create("ParticleManager").add<ParticleManager>().prefabs = &templ;
    });
    te->scenes().loadNow("A");
    te->bus().publish(nullptr, "OnParticle", Vec3{1, 1, 0});
    auto* copy = named(*te, "BurstObjectPool")[0]->children()[0].get();
    EXPECT_EQ(copy->get<RecycleGameObject>()->recycleComponents.size(), 2u)
        << "its own two, not the template's";
    te.seconds(1.0);
    // The burst ends after 0.5 s, so one second covers the whole round: both parts are restarted
    // once the copy is on, and both are shut down once it is off.
    EXPECT_EQ(calls, (std::vector<std::string>{"restart on", "restart on", "shutdown off", "shutdown off"}));
    const auto& lines = te->log().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Burst (RecycleGameObject)"), 1);

    copy->get<RecycleGameObject>()->ClearRecycle();
    EXPECT_EQ(te->log().lines().back(), "clear recycle");
    EXPECT_FALSE(copy->activeSelf()) << "clearing changes nothing else";

    // Without recycling the request logs the empty value.
    SceneObject& plain = te->scenes().create("Plain");
    GameObjectUtil::Instantiate(plain, {0, 0, 0});
    EXPECT_EQ(te->log().lines().back(), "Null");
}

TEST(PoolRecycle, ADisabledManagerStopsListeningAndForgetsThePools) {
    TestEngine te;
    te->scenes().add("A", [](Scene& s) { buildPoolScene(s, true); });
    te->scenes().loadNow("A");
    // One burst first, so that there is a pool to forget.
    te->bus().publish(nullptr, "OnParticle", Vec3{});
    EXPECT_EQ(GameObjectUtil::poolCount(*te), 1u);
    te->scenes().find("ParticleManager")->setActive(false);
    EXPECT_EQ(GameObjectUtil::poolCount(*te), 0u);
    EXPECT_FALSE(te->bus().hasSubscribers("OnParticle"));
    // The holder and its copy stay in the scene.
    EXPECT_EQ(named(*te, "BurstObjectPool").size(), 1u);
}

TEST(PoolRecycle, EnginesSideBySideKeepTheirOwnPools) {
    TestEngine a, b;
    for (TestEngine* te : {&a, &b}) {
        (*te)->scenes().add("A", [](Scene& s) { buildPoolScene(s, true); });
        (*te)->scenes().loadNow("A");
    }
    // Only the first engine gets a burst. A map shared across the process would show a pool for
    // the second engine too.
    a->bus().publish(nullptr, "OnParticle", Vec3{});
    EXPECT_EQ(GameObjectUtil::poolCount(*a), 1u);
    EXPECT_EQ(GameObjectUtil::poolCount(*b), 0u);
    b->bus().publish(nullptr, "OnParticle", Vec3{});
    EXPECT_EQ(named(*b, "BurstObjectPool").size(), 1u);
}

// The shipped scenes that celebrate: a burst at the published point, heard by their manager.
TEST(PoolRecycle, GameAndStickerScenesBurstOnOnParticle) {
    for (const char* scene : {"GameScene", "StickerScene"}) {
        SCOPED_TRACE(scene);
        TestEngine te;
        wireApp(te, {.coarsePictures = true});
        te->scenes().loadNow(scene);
        te.frames(1);
        te->bus().publish(nullptr, "OnParticle", Vec3{2, -1, 0});
        // An event traced as unhandled would mean that no manager in the scene was listening.
        EXPECT_EQ(te.count("unhandled", "OnParticle"), 0);
        const auto holders = named(*te, "BurstObjectPool");
        ASSERT_EQ(holders.size(), 1u);
        ASSERT_EQ(holders[0]->children().size(), 1u);
        SceneObject& copy = *holders[0]->children()[0];
        EXPECT_TRUE(nearlyEqual(copy.position(), {2, -1, 0}));
        // Particles come out on the frame after the request, so one has to pass before they can be
        // counted.
        te.frames(1);
        EXPECT_GT(copy.get<ParticleEffect>()->alive(), 20) << "a generous burst";
        te.seconds(2.0);
        EXPECT_FALSE(copy.activeSelf()) << "about a second long, then back in the pool";
    }
}

}  // namespace
}  // namespace tl::test
