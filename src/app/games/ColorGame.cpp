/*
 * Starts a colour question from its message, whose number picks the set; a number without a set
 * keeps the current one.
 */
#include "app/games/ColorGame.h"

#include "app/contracts/Messages.h"
#include "engine/core/SceneObject.h"

namespace tl {

void ColorGame::onCreate() {
    subscribe<&ColorGame::OnColorGame>(info().start);
}

void ColorGame::OnColorGame(const BusMessage& message) {
    chooseSet(message.asInt(), SpriteToUsed);
    ask(SpriteToUsed);
}

ChoiceBoard& addColorGame(SceneObject& games) {
    return games.add<ColorGame>();
}

}  // namespace tl
