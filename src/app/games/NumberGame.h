#pragma once

#include "app/contracts/Messages.h"
#include "app/games/ThreeSetGame.h"

namespace tl {

// Four number pictures; the spoken question names the number to tap.
class NumberGame : public ComponentOf<NumberGame, ThreeSetGame> {
  public:
    NumberGame() : ComponentOf(Names{msg::NumberGame, "Which number is ...?"}) {}

    void onCreate() override { subscribe<&NumberGame::OnNumberGame>(game()); }
    void OnNumberGame(const BusMessage& message) { start(message); }
};

}  // namespace tl
