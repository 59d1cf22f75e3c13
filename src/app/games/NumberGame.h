#pragma once

#include "app/games/ThreeSetGame.h"

namespace tl {

// Four number pictures; the spoken question names the number to tap.
class NumberGame : public ComponentOf<NumberGame, ThreeSetGame> {
  public:
    NumberGame() : ComponentOf(kNumberBoard) {}

    void onCreate() override { subscribe<&NumberGame::OnNumberGame>(info().start); }
    void OnNumberGame(const BusMessage& message) { start(message); }
};

}  // namespace tl
