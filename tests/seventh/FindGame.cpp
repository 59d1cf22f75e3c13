/*
 * Handles the game's start message by letting its number choose the pictures in SpriteToUsed, then
 * asking about them.
 */
#include "seventh/FindGame.h"

#include "engine/core/SceneObject.h"

namespace tl::test {

void FindGame::onCreate() {
    subscribe<&FindGame::OnFindGame>(info().start);
}

void FindGame::OnFindGame(const BusMessage& message) {
    chooseSet(message.asInt(), SpriteToUsed);
    ask(SpriteToUsed);
}

ChoiceBoard& addFindGame(SceneObject& games) {
    return games.add<FindGame>();
}

}  // namespace tl::test
