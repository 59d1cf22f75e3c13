/*
 * Adds the number game and returns it as a ChoiceBoard.
 */
#include "app/games/NumberGame.h"

#include "engine/core/SceneObject.h"

namespace tl {

ChoiceBoard& addNumberGame(SceneObject& games) {
    return games.add<NumberGame>();
}

}  // namespace tl
