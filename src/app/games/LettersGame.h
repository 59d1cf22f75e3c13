#pragma once

#include "app/contracts/Messages.h"
#include "app/games/ThreeSetGame.h"

namespace tl {

// Four letter pictures; the spoken question names the letter to tap.
class LettersGame : public ComponentOf<LettersGame, ThreeSetGame> {
  public:
    LettersGame() : ComponentOf(Names{msg::LettersGame, "Which letter is ...?"}) {}

    void onCreate() override { subscribe<&LettersGame::OnLettersGame>(game()); }
    void OnLettersGame(const BusMessage& message) { start(message); }
};

}  // namespace tl
