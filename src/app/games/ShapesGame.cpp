/*
 * Asks for one of the first kAskable shapes, while the other slots draw from the whole set.
 */
#include "app/games/ShapesGame.h"

#include "app/contracts/Messages.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace tl {

namespace {
// Ten values folded onto the five askable shapes, each twice.
constexpr std::array<int, 10> kTargetOfDraw{0, 1, 2, 3, 4, 4, 3, 2, 1, 0};
}  // namespace

void ShapesGame::onCreate() {
    subscribe<&ShapesGame::OnShapesGame>(info().start);
}

void ShapesGame::OnShapesGame(const BusMessage&) {
    ask(ColorSprite);
}

// Targets run from 0 to 4 whatever the set's size, so even a board with few slots needs five
// pictures to keep findColor in range.
size_t ShapesGame::minimumSet() const {
    return std::max(ChoiceBoard::minimumSet(), static_cast<size_t>(kAskable));
}

int ShapesGame::drawTarget(int) {
    return kTargetOfDraw[static_cast<size_t>(draw(0, 9))];
}

ChoiceBoard& addShapesGame(SceneObject& games) {
    return games.add<ShapesGame>();
}

}  // namespace tl
