/*
 * Fills SpriteToUsed for the message's difficulty before asking, because the question draws on
 * that set.
 */
#include "app/games/ThreeSetGame.h"

namespace tl {

void ThreeSetGame::start(const BusMessage& message) {
    chooseSet(message.asInt(), SpriteToUsed);
    ask(SpriteToUsed);
}

}  // namespace tl
