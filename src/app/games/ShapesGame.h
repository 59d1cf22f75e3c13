#pragma once

#include <vector>

#include "app/games/ChoiceBoard.h"
#include "engine/bus/BusMessage.h"

namespace tl {

// Four shape pictures; the question asks for one of the first five shapes by its name. Later
// shapes of the set only ever stand in as the other pictures.
class ShapesGame : public ComponentOf<ShapesGame, ChoiceBoard> {
  public:
    static constexpr int kAskable = 5;

    std::vector<SpriteRef> ColorSprite;  // the shapes, the askable ones first

    ShapesGame() : ComponentOf(kShapesBoard) {}
    std::vector<std::vector<SpriteRef>*> pictureSets() override { return {&ColorSprite}; }

    void onCreate() override;
    void OnShapesGame(const BusMessage& message);

  protected:
    size_t minimumSet() const override;
    int drawTarget(int n) override;
};

}  // namespace tl
