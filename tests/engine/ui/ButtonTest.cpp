/*
 * Checks how pointer presses reach overlapping buttons and how a click runs the calls bound to a
 * button. Each scene test builds a small scene, drives it with presses, moves, releases or taps
 * between frames, then reads the strings a Clicks component gathered. Bound arguments double as
 * labels: in the routing tests both buttons call the same counter, so the text alone tells which
 * one was clicked. Scene changes are mostly followed by a frame before the next input; where no
 * frame runs, the change itself has to take effect at once. The last test needs no scene and
 * checks only that a copied Image keeps its type and fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"

namespace tl {
namespace {

using test::RenderTest;

// A click target: records what the bound calls passed.
class Clicks : public ComponentOf<Clicks> {
  public:
    // One list for all three methods, so a single comparison checks the arguments, the order and
    // the absence of extra calls. number(7) leaves "number 7".
    std::vector<std::string> calls;
    void number(int n) { calls.push_back("number " + std::to_string(n)); }
    void word(const std::string& s) { calls.push_back("word " + s); }
    void ping() { calls.push_back("ping"); }
};

// A sized picture (by name only: hit areas need no pixels) with a button.
SceneObject& makeButton(Scene& s, const std::string& name, const Vec3& at, int order,
                        SceneObject* parent = nullptr) {
    SceneObject& o = s.create(name, parent);
    o.setLocalPosition(at);
    auto& sr = o.add<SpriteRenderer>(std::make_shared<const Sprite>(Sprite{name, nullptr, 0, 0}), order);
    // The Sprite above has zero dimensions, so the size is given here. The area is centred on the
    // object: with at.x = -1 and width 4 it spans -1 - 2 = -3 to -1 + 2 = 1, and height 2 reaches
    // 1 above and below.
    sr.width = 4;
    sr.height = 2;
    o.add<Button>();
    return o;
}

// Two overlapping buttons: A spans x in [-3, 1], B (drawn above) x in [-1, 3].
class RenderRoutingTest : public RenderTest, public ::testing::Test {
  protected:
    // Press points chosen against those spans: x = -2 lies only in A, 0 in both, 2 only in B. The
    // last is outside both in x and in y. Changing the button positions or sizes means choosing
    // these again.
    static constexpr Vec3 onlyA{-2, 0}, overlap{0, 0}, onlyB{2, 0}, nowhere{7, 4};

    // Also called by hand for each routing case, so it must leave a complete new state: it builds
    // the scene and then looks up all three pointers again, since those from an earlier build must
    // not be reused.
    void SetUp() override {
        te.build([](Scene& s) {
            auto& counter = s.create("Counter").add<Clicks>();
            makeButton(s, "A", {-1, 0}, 0).get<Button>()->bind<&Clicks::word>(counter, std::string("A"));
            // B is created after A and with a higher order. The equal-order case lowers B to 0 and
            // relies on this creation order to break the tie.
            makeButton(s, "B", {1, 0}, 1).get<Button>()->bind<&Clicks::word>(counter, std::string("B"));
        });
        a = te->scenes().find("A");
        b = te->scenes().find("B");
        counter = te->scenes().find("Counter")->get<Clicks>();
    }
    int clicks(const std::string& who) const {
        // Matches the whole entry, so "word A" counts for A only.
        return static_cast<int>(std::count(counter->calls.begin(), counter->calls.end(), "word " + who));
    }

    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    Clicks* counter = nullptr;
};

struct RoutingCase {
    const char* name;
    // Runs before the press, to alter the freshly built pair.
    std::function<void(SceneObject& a, SceneObject& b)> setup;
    Vec3 press, release;
    // Points visited while held, with one frame after each; empty means the release follows
    // without dragging.
    std::vector<Vec3> moves;
    // Runs after the last move and before the release, while the button is still held.
    std::function<void(SceneObject& a, SceneObject& b)> whilePressed;
    int clicksA, clicksB;
};

TEST_F(RenderRoutingTest, PressAndReleaseRouteToTheRightButton) {
    auto none = [](SceneObject&, SceneObject&) {};
    // The visibility cases come in pairs of limits: alpha 0 refuses the tap and alpha 1 already
    // takes it. In the draw order case A is raised to 5 against B's 1, so the shared point goes to
    // A though B comes later in the tree.
    const RoutingCase cases[] = {
        {"topmost interactable wins", none, overlap, overlap, {}, none, 0, 1},
        {"non-interactable on top lets the press through",
         [](SceneObject&, SceneObject& b) { b.get<Button>()->interactable = false; },
         overlap,
         overlap,
         {},
         none,
         1,
         0},
        {"disabled button on top lets the press through",
         [](SceneObject&, SceneObject& b) { b.get<Button>()->setEnabled(false); },
         overlap,
         overlap,
         {},
         none,
         1,
         0},
        {"inactive object on top lets the press through",
         [](SceneObject&, SceneObject& b) { b.setActive(false); },
         overlap,
         overlap,
         {},
         none,
         1,
         0},
        {"inactive object gets nothing",
         [](SceneObject&, SceneObject& b) { b.setActive(false); },
         onlyB,
         onlyB,
         {},
         none,
         0,
         0},
        {"higher draw order wins over tree order",
         [](SceneObject& a, SceneObject&) { a.get<SpriteRenderer>()->order = 5; },
         overlap,
         overlap,
         {},
         none,
         1,
         0},
        {"equal order: the later in the tree wins",
         [](SceneObject&, SceneObject& b) { b.get<SpriteRenderer>()->order = 0; },
         overlap,
         overlap,
         {},
         none,
         0,
         1},
        {"press on A and release on A clicks A once", none, onlyA, onlyA, {}, none, 1, 0},
        {"press on A and release on B clicks neither", none, onlyA, onlyB, {}, none, 0, 0},
        {"press on empty space and release on A clicks neither", none, nowhere, onlyA, {}, none, 0, 0},
        {"dragging off and back before release still clicks",
         none,
         onlyA,
         onlyA,
         {nowhere, onlyB, onlyA},
         none,
         1,
         0},
        {"release off the button after dragging away clicks nothing",
         none,
         onlyA,
         nowhere,
         {onlyA, nowhere},
         none,
         0,
         0},
        {"made non-interactable while pressed: no click",
         none,
         onlyA,
         onlyA,
         {},
         [](SceneObject& a, SceneObject&) { a.get<Button>()->interactable = false; },
         0,
         0},
        {"a button with no picture on top lets the press through",
         [](SceneObject&, SceneObject& b) { b.get<SpriteRenderer>()->sprite = nullptr; },
         overlap,
         overlap,
         {},
         none,
         1,
         0},
        {"a button with no picture takes no tap",
         [](SceneObject&, SceneObject& b) { b.get<SpriteRenderer>()->sprite = nullptr; },
         onlyB,
         onlyB,
         {},
         none,
         0,
         0},
        {"a fully transparent button takes no tap",
         [](SceneObject&, SceneObject& b) { b.get<SpriteRenderer>()->color.a = 0; },
         onlyB,
         onlyB,
         {},
         none,
         0,
         0},
        {"a faint button still takes a tap",
         [](SceneObject&, SceneObject& b) { b.get<SpriteRenderer>()->color.a = 1; },
         onlyB,
         onlyB,
         {},
         none,
         0,
         1},
        {"deactivated while pressed: no click",
         none,
         onlyA,
         onlyA,
         {},
         [](SceneObject& a, SceneObject&) { a.setActive(false); },
         0,
         0},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called this once for the test. Calling it again gives each
        // case an empty counter and undoes the previous case's setup; without it clicks would add
        // up across cases.
        SetUp();
        c.setup(*a, *b);
        te.frames(1);
        te.press(c.press);
        te.frames(1);
        for (const Vec3& m : c.moves) {
            te.move(m);
            te.frames(1);
        }
        // No frame runs between this change and the release, so the release has to notice it by
        // itself.
        c.whilePressed(*a, *b);
        te.release(c.release);
        te.frames(2);
        EXPECT_EQ(clicks("A"), c.clicksA);
        EXPECT_EQ(clicks("B"), c.clicksB);
    }
}

TEST_F(RenderRoutingTest, PressedButtonShrinksItsPictureButNotItsHitArea) {
    SpriteRenderer& sr = *a->get<SpriteRenderer>();
    // Held by value, so it keeps the unpressed measurements for comparison after the press.
    const WorldRect before = *sr.worldRect();
    te.press(onlyA);
    te.frames(1);
    EXPECT_TRUE(a->get<Button>()->pressed());
    EXPECT_NEAR(sr.pose.scale, Button::kPressedScale, 1e-6);
    // The scale has changed by now, yet width and left edge must match: the pose affects drawing
    // and not the rectangle. Otherwise a finger near the edge could fall off the button merely by
    // pressing it.
    const WorldRect during = *sr.worldRect();
    EXPECT_FLOAT_EQ(during.width(), before.width());
    EXPECT_FLOAT_EQ(during.left, before.left);
    te.release(nowhere);
    te.frames(1);
    EXPECT_FLOAT_EQ(sr.pose.scale, 1.0f);

    // A button switched off mid-press lets go of its picture too.
    te.press(onlyA);
    te.frames(1);
    // The scale is checked with no frame in between, so switching off must restore it within this
    // call and not wait for an update.
    a->get<Button>()->setEnabled(false);
    EXPECT_FLOAT_EQ(sr.pose.scale, 1.0f);
}

TEST_F(RenderRoutingTest, DescribeReportsInteractableOnlyWhenEnabled) {
    auto interactable = [](SceneObject* o) {
        // A new object for each call, so no value from an earlier description can remain; at()
        // throws if the key is missing.
        nlohmann::json j;
        o->get<Button>()->describe(j);
        return j.at("interactable").get<bool>();
    };
    EXPECT_TRUE(interactable(a));
    a->get<Button>()->interactable = false;
    EXPECT_FALSE(interactable(a));
    // B's own interactable flag is still true here, so the false result comes from its object
    // being inactive.
    b->setActive(false);
    EXPECT_FALSE(interactable(b));
}

class RenderBindingTest : public RenderTest, public ::testing::Test {};

TEST_F(RenderBindingTest, BindingsPassTheirArgumentsInOrderThenOnClickRuns) {
    te.build([](Scene& s) {
        auto& target = s.create("Target").add<Clicks>();
        auto& button = *makeButton(s, "Btn", {0, 0}, 0).get<Button>();
        button.bind<&Clicks::number>(target, 7);
        button.bind<&Clicks::word>(target, std::string("seven"));
        button.bind<&Clicks::ping>(target);
        // The captured reference names the component itself, not a local of this lambda, so it
        // stays valid after the build function returns for as long as the component lives.
        button.onClick = [&target] { target.calls.push_back("onClick"); };
    });
    te.tap({0, 0});
    EXPECT_EQ(te->scenes().find("Target")->get<Clicks>()->calls,
              (std::vector<std::string>{"number 7", "word seven", "ping", "onClick"}));
}

TEST_F(RenderBindingTest, DestroyedTargetIsSkippedAndTheOthersStillRun) {
    te.build([](Scene& s) {
        auto& doomed = s.create("Doomed").add<Clicks>();
        auto& kept = s.create("Kept").add<Clicks>();
        auto& button = *makeButton(s, "Btn", {0, 0}, 0).get<Button>();
        // Bound first on purpose: the dead target is met before the live one, so stopping at it
        // would lose "number 1".
        button.bind<&Clicks::ping>(doomed);
        button.bind<&Clicks::number>(kept, 1);
    });
    te->scenes().destroy(*te->scenes().find("Doomed"));
    te.frames(1);
    // Stops the test if the target still exists, since the tap would then prove nothing about
    // destroyed targets.
    ASSERT_EQ(te->scenes().find("Doomed"), nullptr);
    te.tap({0, 0});
    EXPECT_EQ(te->scenes().find("Kept")->get<Clicks>()->calls, std::vector<std::string>{"number 1"});
}

TEST_F(RenderBindingTest, CloneRebindsTargetsInsideItsTreeAndKeepsOutsideOnes) {
    te.build([](Scene& s) {
        auto& outside = s.create("Outside").add<Clicks>();
        SceneObject& card = s.create("Card");
        // Keeps the template away from the copy: its button spans x from -7 to -3, the copy's at 5
        // spans 3 to 7, so the tap at x = 5 can hit only the copy.
        card.setLocalPosition({-5, 0});
        auto& own = card.add<Clicks>();
        auto& button = *makeButton(s, "Btn", {0, 0}, 0, &card).get<Button>();
        button.bind<&Clicks::word>(own, std::string("own"));
        button.bind<&Clicks::word>(outside, std::string("outside"));
    });
    SceneObject& templ = *te->scenes().find("Card");
    SceneObject& copy = te->scenes().instantiate(templ);
    copy.setPosition({5, 0});
    te.frames(1);
    te.tap({5, 0});
    EXPECT_EQ(copy.get<Clicks>()->calls, std::vector<std::string>{"word own"});
    // An empty list here shows that the copy's binding was moved to its own component and does not
    // also call the template's.
    EXPECT_TRUE(templ.get<Clicks>()->calls.empty());
    EXPECT_EQ(te->scenes().find("Outside")->get<Clicks>()->calls, std::vector<std::string>{"word outside"});
}

TEST(RenderImageTest, CloneIsAnImageWithTheSameFields) {
    Image img(std::make_shared<const Sprite>(Sprite{"star", nullptr, 10, 10}), 3);
    // Set after construction, so the copy must carry over changed fields and not just the
    // constructor's arguments.
    img.width = 2;
    auto copy = img.clone();
    // The cast succeeds only if the copy really is an Image, not a plain base object. The pointer
    // is borrowed; copy keeps ownership and must outlive it.
    auto* asImage = dynamic_cast<Image*>(copy.get());
    ASSERT_NE(asImage, nullptr);
    EXPECT_EQ(asImage->sprite->name, "star");
    EXPECT_EQ(asImage->order, 3);
    EXPECT_EQ(asImage->width, 2);
}

}  // namespace
}  // namespace tl
