#pragma once

#include <vector>

#include "app/games/ChoiceBoard.h"
#include "engine/bus/BusMessage.h"

namespace tl::test {

// The small game the seventh-game build adds: four shape cards, "Find the {name}!", one set.
// It is what a new game is: a row in the table (SeventhGameTable.cpp) and this class.
class FindGame : public ComponentOf<FindGame, ChoiceBoard> {
  public:
    static constexpr int kRow = 6;  // after the app's six
    std::vector<SpriteRef> ColorSprite;
    std::vector<SpriteRef> SpriteToUsed;

    FindGame() : ComponentOf(kRow) {}
    std::vector<std::vector<SpriteRef>*> pictureSets() override { return {&ColorSprite}; }
    void onCreate() override;
    void OnFindGame(const BusMessage& message);
};

ChoiceBoard& addFindGame(SceneObject& games);

}  // namespace tl::test
