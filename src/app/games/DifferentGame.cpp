/*
 * Asks for the odd picture out by filling every slot but one with the same picture.
 */
#include "app/games/DifferentGame.h"

#include "app/contracts/Messages.h"
#include "engine/core/SceneObject.h"

namespace tl {

void DifferentGame::onCreate() {
    subscribe<&DifferentGame::OnDifferentGame>(info().start);
}

void DifferentGame::OnDifferentGame(const BusMessage&) {
    ask(ColorSprite);
}

// Redrawing until the two differ needs a second picture, hence minimumSet() of 2. With target 2,
// repeated 5 and slot 1, four slots show {5, 2, 5, 5}.
std::vector<int> DifferentGame::fill(int n) {
    int repeated = draw(0, n - 1);
    while (repeated == findColor) repeated = draw(0, n - 1);
    ranPlace = drawSlot();
    std::vector<int> shown(btn.size(), repeated);
    shown[static_cast<size_t>(ranPlace)] = findColor;
    return shown;
}

ChoiceBoard& addDifferentGame(SceneObject& games) {
    return games.add<DifferentGame>();
}

}  // namespace tl
