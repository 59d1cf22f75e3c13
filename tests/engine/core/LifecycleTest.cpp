/*
 * Runs small scenes through a real engine and checks the order in which components receive their
 * hooks. Probe components write each hook into a shared list, which the tests empty between steps
 * so that every check covers only what happened since the last one. From there the cases follow
 * objects through hiding, destruction, scene changes, cloning and reparenting, and check that
 * routines, tweens and bus subscriptions end with their owners. Scene changes and destruction
 * requested through the scene manager mostly show only after a frame has run, which is why
 * te.frames(1) often stands between an action and its check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace tl {
namespace {

using Calls = std::vector<std::string>;

// Records every hook it receives as "id.hook".
class Probe : public ComponentOf<Probe> {
  public:
    Probe(std::string id, Calls* calls) : id_(std::move(id)), calls_(calls) {}
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onFrame() override {
        note("frame");
        if (frameHook) frameHook(*this);
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onQuit() override { note("quit"); }

    // Runs after "frame" is recorded, so whatever the hook causes appears later in the list.
    std::function<void(Probe&)> frameHook;

  private:
    void note(const char* what) { calls_->push_back(id_ + "." + what); }
    std::string id_;
    Calls* calls_;
};

class LifecycleTest : public ::testing::Test {
  protected:
    // Builds a scene named "S" with the given builder and switches to it.
    void build(const std::function<void(Scene&)>& fn) { te.build(fn); }
    // Swapping empties the shared list, so the next check starts from nothing.
    Calls take() {
        Calls out;
        out.swap(calls);
        return out;
    }

    Calls calls;  // outlives the engine, whose teardown still records hooks
    test::TestEngine te;
};

TEST_F(LifecycleTest, BuildThenFrameOrder) {
    build([&](Scene& s) {
        SceneObject& a = s.create("A");
        a.add<Probe>("a1", &calls);
        a.add<Probe>("a2", &calls);
        s.create("B", &a).add<Probe>("b", &calls);
        EXPECT_TRUE(calls.empty()) << "nothing wakes while the builder fills in fields";
    });
    // Create and enable come as a pair for each component, and the parent's components wake before
    // the child's.
    EXPECT_EQ(take(), (Calls{"a1.create", "a1.enable", "a2.create", "a2.enable", "b.create", "b.enable"}));
    te.frames(1);
    // Every start runs before the first frame hook, so a frame hook can count on its neighbours
    // having started. Start does not come again in the second frame.
    EXPECT_EQ(take(), (Calls{"a1.start", "a2.start", "b.start", "a1.frame", "a2.frame", "b.frame"}));
    te.frames(1);
    EXPECT_EQ(take(), (Calls{"a1.frame", "a2.frame", "b.frame"}));
}

TEST_F(LifecycleTest, HidingDisablesTheSubtreeAndShowingEnablesIt) {
    SceneObject* parent = nullptr;
    SceneObject* later = nullptr;
    build([&](Scene& s) {
        parent = &s.create("P");
        parent->add<Probe>("p", &calls);
        s.create("C", parent).add<Probe>("c", &calls);
        later = &s.create("Hidden", parent);
        // Switched off before the component is added, so h gets no hook when the scene is built.
        later->setActive(false);
        later->add<Probe>("h", &calls);
    });
    te.frames(1);
    take();
    parent->setActive(false);
    EXPECT_EQ(take(), (Calls{"p.disable", "c.disable"}));
    te.frames(1);
    EXPECT_TRUE(take().empty()) << "an inactive object gets no frame hooks";
    EXPECT_FALSE(later->activeInHierarchy());
    // Showing the parent leaves "Hidden" asleep, because its own flag is still off.
    parent->setActive(true);
    EXPECT_EQ(take(), (Calls{"p.enable", "c.enable"}));
    later->setActive(true);  // created only at its first activation
    EXPECT_EQ(take(), (Calls{"h.create", "h.enable"}));
    te.frames(1);
    // Only h starts, since p and c did so in the first frame; being disabled in between does not
    // bring a second start.
    EXPECT_EQ(take(), (Calls{"h.start", "p.frame", "c.frame", "h.frame"}));
}

TEST_F(LifecycleTest, ObjectDestroyedInAFrameGetsNoLaterHooks) {
    SceneObject* victim = nullptr;
    build([&](Scene& s) {
        auto& killer = s.create("Killer").add<Probe>("k", &calls);
        victim = &s.create("Victim");
        victim->add<Probe>("v", &calls);
        killer.frameHook = [&](Probe& p) {
            // The victim is captured by reference. Setting it to null further down keeps the next
            // frame from destroying an object that is already gone.
            if (victim) p.engine().scenes().destroy(*victim);
        };
    });
    WeakRef<SceneObject> watch(victim);
    take();
    // Starts all run before frame hooks, so v still starts. Destroyed from k's frame hook, it gets
    // no frame of its own and is disabled and destroyed before the frame ends.
    te.frames(1);
    // The victim is marked before its own start and frame: it gets neither, then goes.
    EXPECT_EQ(take(), (Calls{"k.start", "v.start", "k.frame", "v.disable", "v.destroy"}));
    EXPECT_FALSE(watch) << "a weak handle reads as empty once its target is gone";
    victim = nullptr;
    te.frames(1);
    EXPECT_EQ(take(), (Calls{"k.frame"}));
}

TEST_F(LifecycleTest, UnloadDisablesEverythingThenDestroysAndEndsRoutinesAndTweens) {
    bool routineResumed = false, tweenCalledBack = false;
    te->scenes().add("Other", [&](Scene& s) { s.create("O").add<Probe>("o", &calls); });
    build([&](Scene& s) {
        SceneObject& a = s.create("A");
        auto& pa = a.add<Probe>("a", &calls);
        s.create("B").add<Probe>("b", &calls);
        pa.frameHook = [&](Probe& p) {
            p.frameHook = nullptr;
            // The flag goes in as an argument because a coroutine keeps copies of its parameters,
            // while the captures of this temporary lambda would dangle after the first wait.
            p.startRoutine([](bool* flag) -> Routine {
                co_await waitSeconds(0.5);
                *flag = true;
            }(&routineResumed));
            p.engine().tweener().move(p.object(), {3, 0, 0}, 0.5f).onComplete([&] {
                tweenCalledBack = true;
            });
        };
    });
    te.frames(1);
    take();
    te->scenes().load("Other");
    te.frames(1);
    // All of the old scene is disabled before any of it is destroyed, so a disable hook can still
    // reach its neighbours. The new scene then wakes, starts and runs a frame within the same
    // step.
    EXPECT_EQ(take(), (Calls{"a.disable", "b.disable", "a.destroy", "b.destroy", "o.create", "o.enable",
                             "o.start", "o.frame"}));
    // One second is past both 0.5 s durations, so a routine or tween that had survived the unload
    // would have set its flag.
    te.seconds(1.0);
    EXPECT_FALSE(routineResumed);
    EXPECT_FALSE(tweenCalledBack);
    EXPECT_EQ(te->tweener().count(), 0u);
    EXPECT_EQ(te->routines().size(), 0u);
}

TEST_F(LifecycleTest, AtOnceSwapsNextFrameBackgroundWaitsForItsPreparation) {
    struct Gate : AssetWarmer {
        // Must be declared before the future below, which is made from it during initialisation.
        std::promise<void> ready;
        std::shared_future<void> done = ready.get_future().share();
        int calls = 0;
        // Every load with a preload list starts warming; only background loads wait for it.
        std::shared_future<void> warm(const std::vector<std::string>&) override {
            ++calls;
            return done;
        }
    } gate;
    te->scenes().setWarmer(&gate);
    te->scenes().add("A", [](Scene& s) { s.create("InA"); });
    te->scenes().add("B", [](Scene& s) { s.create("InB"); }, {"sprites"});
    te->scenes().loadNow("A");

    // A plain load() also starts the warming, but swaps at the next frame although the gate is
    // still closed.
    te->scenes().load("B");
    EXPECT_EQ(te->scenes().current()->name(), "A") << "nothing changes before the next frame";
    te.frames(1);
    EXPECT_EQ(te->scenes().current()->name(), "B");

    te->scenes().loadInBackground("A");  // no preload list: ready, but still one frame later
    te.frames(1);
    EXPECT_EQ(te->scenes().current()->name(), "A");

    te->scenes().loadInBackground("B");
    // Several frames pass with the gate closed, to show that a background load waits for the
    // warmer and not for a fixed number of frames.
    te.frames(3);
    EXPECT_EQ(te->scenes().current()->name(), "A") << "the current scene keeps running while B prepares";
    EXPECT_NE(te->scenes().find("InA"), nullptr);
    gate.ready.set_value();
    te.frames(1);
    EXPECT_EQ(te->scenes().current()->name(), "B");
    EXPECT_EQ(te.count("scene"), 7);  // the first build, then three requested and three loaded
    EXPECT_EQ(gate.calls, 2) << "both loads of B warmed its pictures";
}

TEST_F(LifecycleTest, UnknownSceneIsLoggedAndIgnored) {
    build([](Scene& s) { s.create("X"); });
    // An unknown name does not throw: the current scene stays, and the last log line names the one
    // that was asked for.
    te->scenes().load("Nowhere");
    te.frames(1);
    EXPECT_EQ(te->scenes().current()->name(), "S");
    ASSERT_FALSE(te->log().lines().empty());
    EXPECT_NE(te->log().lines().back().find("Nowhere"), std::string::npos);
}

TEST_F(LifecycleTest, PersistentObjectsOutliveSceneLoadsAndFindSeesOnlyActiveOnes) {
    te->scenes().add("Next", [](Scene& s) { s.create("Local"); });
    build([&](Scene& s) {
        SceneObject& keep = s.create("Keeper");
        keep.add<Probe>("keep", &calls);
        s.create("Hidden").setActive(false);
    });
    te->scenes().makePersistent(*te->scenes().find("Keeper"));
    // "Hidden" exists but is inactive, and find() skips inactive objects.
    EXPECT_EQ(te->scenes().find("Hidden"), nullptr);
    te->scenes().load("Next");
    te.frames(1);
    ASSERT_NE(te->scenes().find("Keeper"), nullptr);
    EXPECT_NE(te->scenes().find("Local"), nullptr);
    const Calls got = take();
    // Moving to another scene must not even disable a persistent component for a moment.
    EXPECT_EQ(std::count(got.begin(), got.end(), "keep.disable"), 0);
    te->quit();
    const Calls atQuit = take();
    ASSERT_GE(atQuit.size(), 3u);
    // The quit hook runs while the component is still enabled; disabling follows as part of the
    // teardown.
    EXPECT_EQ(atQuit[0], "keep.quit");
    EXPECT_EQ(atQuit[1], "keep.disable");
}

// A component with a link into its own tree, to check that clones are rebound.
class Linker : public ComponentOf<Linker> {
  public:
    SceneObject* target = nullptr;
    int value = 0;
    // Set from the component's own onCreate. In a clone it would still name the template if the
    // fields were copied but the hook did not run.
    const SceneObject* createdOn = nullptr;
    void onCreate() override { createdOn = &object(); }
    // Replaces the link with its counterpart in the copied tree. A component that holds pointers
    // into its own tree needs this, or its clone would keep pointing into the template.
    void remap(const CloneMap& map) override { target = map.map(target); }
};

TEST_F(LifecycleTest, CloneCopiesTheTreeWithComponentsAndRebindsLinks) {
    SceneObject* templ = nullptr;
    build([&](Scene& s) {
        templ = &s.create("Tmpl");
        templ->setLocalPosition({1, 2, 0});
        SceneObject& child = s.create("Child", templ);
        child.setLocalScale({2, 2, 1});
        auto& l = templ->add<Linker>();
        l.target = &child;
        l.value = 7;
    });
    SceneObject& copy = te->scenes().instantiate(*templ);
    auto* l = copy.get<Linker>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->value, 7);
    EXPECT_EQ(l->createdOn, &copy) << "the copy wakes like a new object";
    ASSERT_EQ(copy.children().size(), 1u);
    EXPECT_EQ(l->target, copy.children()[0].get()) << "links into the template's tree point at the copy";
    EXPECT_EQ(copy.children()[0]->localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(copy.position(), (Vec3{1, 2, 0}));
    // Cloning must leave the template's own link alone.
    EXPECT_EQ(templ->get<Linker>()->target, templ->children()[0].get());
    EXPECT_EQ(&copy.scene(), te->scenes().current());
}

TEST_F(LifecycleTest, ReparentingKeepsTheWorldPlaceAndSize) {
    SceneObject *a = nullptr, *b = nullptr, *item = nullptr;
    build([&](Scene& s) {
        a = &s.create("A");
        a->setLocalPosition({1, 1, 0});
        b = &s.create("B");
        b->setLocalPosition({-2, 3, 0});
        b->setLocalScale({2, 2, 1});
        item = &s.create("Item", a);
        item->setLocalPosition({1, 0, 0});
    });
    // The item's world place is (1,1) + (1,0) = (2,1). Under B, at (-2,3) with scale 2, that takes
    // a local position of (2,-1) and a local scale of 0.5.
    item->setParent(b);
    EXPECT_EQ(item->parent(), b);
    EXPECT_EQ(item->position(), (Vec3{2, 1, 0})) << "where it was on screen";
    EXPECT_EQ(item->worldScale(), (Vec3{1, 1, 1})) << "as big as it was";
    EXPECT_TRUE(a->children().empty());

    // b is the item's parent by now, so this would close a loop. The call is ignored and b stays a
    // root.
    b->setParent(item);
    EXPECT_EQ(b->parent(), nullptr) << "an object never moves under its own subtree";

    item->setParent(nullptr);
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_EQ(item->position(), (Vec3{2, 1, 0}));
    EXPECT_EQ(te->scenes().find("Item"), item) << "a root of its scene now";
}

// Hears "Ping" from the hook its case names, as components subscribe from theirs.
class Hearer : public ComponentOf<Hearer> {
  public:
    enum class From { Create, Start, Enable };
    explicit Hearer(From from) : from_(from) {}
    void onCreate() override { hearFrom(From::Create); }
    void onStart() override { hearFrom(From::Start); }
    void onEnable() override { hearFrom(From::Enable); }
    void OnPing(const BusMessage&) { ++heard; }
    int heard = 0;

  private:
    void hearFrom(From point) {
        // onEnable runs at every enable, so the Enable case subscribes again each time, on top of
        // what the component restores by itself. The count must still stay at one.
        if (point == from_) subscribe<&Hearer::OnPing>("Ping");
    }
    From from_;
};

// Whichever hook a component subscribes from, a disable drops the subscription and an enable brings
// it back once (never twice); its end drops it, even when it ends disabled.
TEST_F(LifecycleTest, SubscriptionsFollowTheComponentsLife) {
    struct Case {
        Hearer::From from;
        bool heardBeforeFirstFrame;
    };
    for (const Case c : {Case{Hearer::From::Create, true}, Case{Hearer::From::Start, false},
                         Case{Hearer::From::Enable, true}}) {
        SCOPED_TRACE(static_cast<int>(c.from));
        Hearer* h = nullptr;
        build([&](Scene& s) { h = &s.create("H").add<Hearer>(c.from); });
        MessageBus& bus = te->bus();
        // Create and enable hooks have run once the scene is built, whereas start waits for the
        // first frame.
        EXPECT_EQ(bus.subscriberCount("Ping"), c.heardBeforeFirstFrame ? 1u : 0u);
        te.frames(1);
        bus.publish(nullptr, "Ping");
        EXPECT_EQ(h->heard, 1);
        h->setEnabled(false);
        EXPECT_EQ(bus.subscriberCount("Ping"), 0u);
        bus.publish(nullptr, "Ping");
        h->setEnabled(true);
        // Hiding the object and showing it again is a second way to disable and enable, after
        // setEnabled() above.
        h->object().setActive(false);
        h->object().setActive(true);
        EXPECT_EQ(bus.subscriberCount("Ping"), 1u);
        bus.publish(nullptr, "Ping");
        // Two of the three pings were heard: the one sent while the component was disabled is
        // lost, not kept for later.
        EXPECT_EQ(h->heard, 2);
        te->scenes().destroy(h->object());
        te.frames(1);
        EXPECT_EQ(bus.subscriberCount("Ping"), 0u);
    }
    // Subscribed at creation while disabled (heard, as it always was), then ended without ever
    // being enabled: nothing of it stays on the bus.
    build([&](Scene& s) {
        Hearer& h = s.create("Off").add<Hearer>(Hearer::From::Create);
        // The builder runs before any hook, so onCreate finds the component already disabled and
        // still subscribes it.
        h.setEnabled(false);
    });
    EXPECT_EQ(te->bus().subscriberCount("Ping"), 1u);
    // Building scene "T" unloads "S" and the disabled component with it. No disable hook is due
    // then, so the subscription has to be dropped at destruction.
    te.build([](Scene& s) { s.create("Other"); }, "T");
    EXPECT_EQ(te->bus().subscriberCount("Ping"), 0u);
}

}  // namespace
}  // namespace tl
