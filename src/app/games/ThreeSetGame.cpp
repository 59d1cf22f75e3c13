#include "app/games/ThreeSetGame.h"

namespace tl {

void ThreeSetGame::start(const BusMessage& message) {
    chooseSet(message.asInt(), {&ColorSprite, &ColorSprite2, &ColorSprite3}, SpriteToUsed);
    ask(SpriteToUsed, names_.caption, names_.game);
}

}  // namespace tl
