/*
 * Adds the letters game and returns it as a ChoiceBoard.
 */
#include "app/games/LettersGame.h"

#include "engine/core/SceneObject.h"

namespace tl {

ChoiceBoard& addLettersGame(SceneObject& games) {
    return games.add<LettersGame>();
}

}  // namespace tl
