#pragma once

#include <vector>

#include "app/games/ChoiceBoard.h"
#include "engine/bus/BusMessage.h"

namespace tl {

// One picture three times and another once: the child taps the one that is different.
class DifferentGame : public ComponentOf<DifferentGame, ChoiceBoard> {
  public:
    std::vector<SpriteRef> ColorSprite;  // the pictures; their names play no part

    DifferentGame() : ComponentOf(kDifferentBoard) {}
    std::vector<std::vector<SpriteRef>*> pictureSets() override { return {&ColorSprite}; }

    void onCreate() override;
    void OnDifferentGame(const BusMessage& message);

  protected:
    size_t minimumSet() const override { return 2; }
    std::vector<int> fill(int n) override;
    std::string word(const std::vector<SpriteRef>&) const override { return ""; }
};

}  // namespace tl
