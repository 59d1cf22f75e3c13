#include "scenes/EngineDemoScene.h"

#include "engine/render/Button.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

// A button that publishes a message, and a routine that ticks once a second.
class DemoControl : public ComponentOf<DemoControl> {
  public:
    TextLabel* counter = nullptr;
    int taps = 0;

    void onStart() override { startRoutine(tick()); }
    void tapped() {
        ++taps;
        engine().bus().publish(this, "DemoTapped", taps);
        if (counter) counter->setText("Taps: " + std::to_string(taps));
    }

  private:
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
    kit::picture(s, "Background", "sprites/backgrounds/game", {0, 0, 0}, 10.0f, kit::kBackground, nullptr,
                 17.78f);
    kit::picture(s, "Red", "sprites/colors/red", {-5, 1, 0}, 3.0f, kit::kPicture, nullptr, 3.0f);
    kit::picture(s, "Blue", "sprites/colors/blue", {5, 1, 0}, 3.0f, kit::kPicture, nullptr, 3.0f);
    SceneObject& star = kit::picture(s, "Star", "sprites/ui/star", {-3, -3, 0}, 1.2f, kit::kUi);
    e.tweener().move(star, {3, -3, 0}, 2.0f);

    TextLabel& text = kit::label(s, "Counter", "Taps: 0", {0, 3.8f, 0}, 80, {255, 255, 255, 255}, kit::kText);
    SceneObject& control = s.create("Control");
    auto& demo = control.add<DemoControl>();
    demo.counter = &text;
    SceneObject& button =
        kit::picture(s, "DemoButton", "sprites/ui/board", {0, 0.5f, 0}, 2.5f, kit::kCard, nullptr, 2.5f);
    button.add<Button>().bind<&DemoControl::tapped>(demo);
}

}  // namespace tl
