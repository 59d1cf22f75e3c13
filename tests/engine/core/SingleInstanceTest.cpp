/*
 * Checks components that allow one registered instance per type. Each claims its place in
 * onCreate: the first becomes what Instance() returns, and a later one has its object destroyed.
 * Keeper claims for the whole run and moves to the persistent scene, while Counter gives up its
 * place when its scene ends. The cases tell copies apart by an id set while the scene is built.
 */
#include <gtest/gtest.h>

#include "engine/core/SingleInstance.h"
#include "support/TestSupport.h"

namespace tl {
namespace {

class Keeper : public ComponentOf<Keeper>, public SingleInstance<Keeper> {
  public:
    int id = 0;
    void onCreate() override { claimInstance(*this, Keep::ForRun); }
};

class Counter : public ComponentOf<Counter>, public SingleInstance<Counter> {
  public:
    int id = 0;
    void onCreate() override { claimInstance(*this, Keep::WithScene); }
};

// A scene with one Keeper and one Counter, both carrying the scene's id.
void withBoth(test::TestEngine& te, const std::string& name, int id) {
    te->scenes().add(name, [id](Scene& s) {
        s.create("Keeper").add<Keeper>().id = id;
        s.create("Counter").add<Counter>().id = id;
    });
}

TEST(SingleInstance, TheFirstRegistersAndALaterCopyDestroysItsObject) {
    test::TestEngine te;
    te->scenes().add("Two", [](Scene& s) {
        s.create("First").add<Counter>().id = 1;
        s.create("Second").add<Counter>().id = 2;
    });
    te->scenes().loadNow("Two");
    ASSERT_TRUE(Counter::Instance());
    EXPECT_EQ(Counter::Instance()->id, 1);
    te.frames(1);
    // The second object is removed during the frame, not at the moment its claim fails.
    EXPECT_TRUE(te->scenes().find("First"));
    EXPECT_FALSE(te->scenes().find("Second")) << "the later copy's object is gone by the end of the frame";
    EXPECT_EQ(Counter::Instance()->id, 1);
}

TEST(SingleInstance, KeptForTheRunOrEndingWithItsScene) {
    test::TestEngine te;
    withBoth(te, "A", 1);
    withBoth(te, "B", 2);
    te->scenes().loadNow("A");
    te.frames(1);
    // B brings its own Keeper and Counter. Keeper 1 is still registered, so Keeper 2 goes; Counter
    // 1 ended with A, so Counter 2 takes the free place.
    te->scenes().load("B");
    te.frames(2);

    ASSERT_TRUE(Keeper::Instance());
    EXPECT_EQ(Keeper::Instance()->id, 1) << "the persistent one outlives its scene; B's copy went";
    EXPECT_EQ(&Keeper::Instance()->object().scene(), &te->scenes().persistent());
    ASSERT_TRUE(Counter::Instance());
    EXPECT_EQ(Counter::Instance()->id, 2) << "the scene's own one ended with A, so B's registered";
}

TEST(SingleInstance, EachEngineStartsWithoutOne) {
    {
        // The inner scope ends the engine before the checks. Its teardown must clear even the
        // persistent Keeper, or the next engine would find a dangling instance.
        test::TestEngine te;
        withBoth(te, "A", 1);
        te->scenes().loadNow("A");
        ASSERT_TRUE(Keeper::Instance());
    }
    EXPECT_EQ(Keeper::Instance(), nullptr);
    EXPECT_EQ(Counter::Instance(), nullptr);
}

}  // namespace
}  // namespace tl
