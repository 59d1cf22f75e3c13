#pragma once

#include <vector>

#include "app/games/ChoiceBoard.h"
#include "engine/bus/BusMessage.h"

namespace tl {

// A choice board with three sprite sets, one per difficulty, whose caption stays the same for
// every question: only the spoken question names the target. The letters and numbers games are
// this board with their own names.
class ThreeSetGame : public ChoiceBoard {
  public:
    std::vector<SpriteRef> ColorSprite;   // difficulty 1
    std::vector<SpriteRef> ColorSprite2;  // difficulty 2
    std::vector<SpriteRef> ColorSprite3;  // difficulty 3
    std::vector<SpriteRef> SpriteToUsed;  // the set in use

    std::vector<std::vector<SpriteRef>*> pictureSets() override {
        return {&ColorSprite, &ColorSprite2, &ColorSprite3};
    }

  protected:
    using ChoiceBoard::ChoiceBoard;
    ThreeSetGame(const ThreeSetGame&) = default;

    // Chooses the set for the message's difficulty and asks.
    void start(const BusMessage& message);
};

}  // namespace tl
