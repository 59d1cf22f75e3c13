#pragma once

#include "app/games/ThreeSetGame.h"

namespace tl {

// Four letter pictures; the spoken question names the letter to tap.
class LettersGame : public ComponentOf<LettersGame, ThreeSetGame> {
  public:
    LettersGame() : ComponentOf(kLettersBoard) {}

    void onCreate() override { subscribe<&LettersGame::OnLettersGame>(info().start); }
    void OnLettersGame(const BusMessage& message) { start(message); }
};

}  // namespace tl
