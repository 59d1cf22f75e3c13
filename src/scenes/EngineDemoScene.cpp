/*
 * Builds a small scene that tries out the engine: pictures, a moving star, a button, a message on
 * the bus and a timed routine. A tap on the button reaches `DemoControl::tapped`, which counts it,
 * publishes the count and rewrites the label. Apart from that, the routine begun in `onStart`
 * writes a log line after each second's wait.
 */
#include "scenes/EngineDemoScene.h"

#include "app/contracts/Words.h"
#include "engine/ui/Button.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

// Published on each tap; only the demo's own trace reads it.
constexpr const char* kDemoTapped = "DemoTapped";

// A button that publishes a message, and a routine that ticks once a second.
class DemoControl : public ComponentOf<DemoControl> {
  public:
    // Set by the scene's builder after the component is added; while it is null, taps are still
    // counted and published.
    TextLabel* counter = nullptr;
    int taps = 0;

    void onStart() override { startRoutine(tick()); }
    void tapped() {
        ++taps;
        engine().bus().publish(this, kDemoTapped, taps);
        if (counter) counter->setText(trf("Taps: {count}", {{"count", std::to_string(taps)}}));
    }

  private:
    // The loop has no end of its own. It waits before it logs, so "demo tick 1" comes a second
    // after the start.
    Routine tick() {
        for (int n = 1;; ++n) {
            co_await waitSeconds(1);
            engine().log("demo tick " + std::to_string(n));
        }
    }
};

}  // namespace

void buildEngineDemoScene(Scene& s) {
    Engine& e = s.engine();
    kit::background(s, "sprites/backgrounds/game");
    kit::picture(s, {.name = "Red",
                     .sprite = "sprites/colors/red",
                     .at = {-5, 1, 0},
                     .height = 3.0f,
                     .order = kit::kPicture,
                     .width = 3.0f});
    kit::picture(s, {.name = "Blue",
                     .sprite = "sprites/colors/blue",
                     .at = {5, 1, 0},
                     .height = 3.0f,
                     .order = kit::kPicture,
                     .width = 3.0f});
    SceneObject& star = kit::picture(
        s,
        {.name = "Star", .sprite = "sprites/ui/star", .at = {-3, -3, 0}, .height = 1.2f, .order = kit::kUi});
    // Slides the star along the bottom from x = -3 to x = 3, with no further code here to drive
    // it.
    e.tweener().move(star, {3, -3, 0}, 2.0f);

    // Uses the same phrase as `tapped`, so the label keeps its wording when the count goes from 0
    // to 1.
    TextLabel& text = kit::label(s, "Counter", trf("Taps: {count}", {{"count", "0"}}), {0, 3.8f, 0}, 80,
                                 {255, 255, 255, 255}, kit::kText);
    SceneObject& control = s.create("Control");
    auto& demo = control.add<DemoControl>();
    demo.counter = &text;
    SceneObject& button = kit::picture(s, {.name = "DemoButton",
                                           .sprite = "sprites/ui/board",
                                           .at = {0, 0.5f, 0},
                                           .height = 2.5f,
                                           .order = kit::kCard,
                                           .width = 2.5f});
    button.add<Button>().bind<&DemoControl::tapped>(demo);
}

}  // namespace tl
