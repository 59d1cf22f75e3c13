#pragma once

#include <vector>

#include "app/games/ChoiceBoard.h"
#include "engine/bus/BusMessage.h"

namespace tl {

// Four colour pictures; the question asks for one colour by its name.
class ColorGame : public ComponentOf<ColorGame, ChoiceBoard> {
  public:
    std::vector<SpriteRef> ColorSprite;   // difficulty 1
    std::vector<SpriteRef> ColorSprite2;  // difficulty 2
    std::vector<SpriteRef> SpriteToUsed;  // the set in use

    ColorGame() : ComponentOf(kColorBoard) {}
    std::vector<std::vector<SpriteRef>*> pictureSets() override { return {&ColorSprite, &ColorSprite2}; }
    void onCreate() override;
    void OnColorGame(const BusMessage& message);
};

}  // namespace tl
