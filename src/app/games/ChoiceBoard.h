#pragma once

#include <array>
#include <vector>

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"
#include "engine/core/Vec3.h"
#include "engine/render/Sprite.h"

namespace tl {

class SceneObject;

// What every choice-board game shares: answer buttons that show pictures, a drawn target and
// slot, the answer check with its feedback messages, and the reward flight to the board's spot.
// Each game adds its sprite sets, its start handler and its caption.
class ChoiceBoard : public Component {
  public:
    static constexpr int kMinimumSet = 5;  // a target and four different others

    std::vector<SceneObject*> btn;          // answer buttons; the index is the slot number
    SceneObject* board = nullptr;           // the spot a right answer flies to
    int findColor = 0;                      // index of the target in the set in use
    int ranPlace = 0;                       // slot that shows the target
    std::array<Vec3, 4> currentPosition{};  // home positions at question start

    // The tap handler of slot `num`, bound to each answer button.
    void checkIfcorrect(int num);
    // Completion of the reward animation: everything home, then the next question.
    void MyCallback();

    void remap(const CloneMap& map) override;

  protected:
    ChoiceBoard() = default;
    ChoiceBoard(const ChoiceBoard&) = default;

    // Uniform draw from a to b, both included.
    int draw(int a, int b);
    void seedFromClock();
    // Shows and enables the first n buttons and records their home positions.
    void openButtons(size_t n);
    // Four pairwise different indices below n, none equal to `target`, drawn again as a whole
    // until accepted (n must be at least five).
    std::array<int, 4> drawDistractors(int n, int target);
    // The slot for the right answer: eight values folded onto four slots.
    int drawSlot();
    void setImage(size_t slot, const SpriteRef& sprite);
    void publish(const char* type, BusData data = 1);

    // The right-answer reward; the colour game's flight by default.
    virtual void reward(int num);
};

}  // namespace tl
