#include "app/games/ColorGame.h"
#include "app/contracts/Messages.h"

namespace tl {

void ColorGame::onCreate() {
    subscribe<&ColorGame::OnColorGame>(msg::ColorGame);
}

void ColorGame::OnColorGame(const BusMessage& message) {
    chooseSet(message.asInt(), {&ColorSprite, &ColorSprite2}, SpriteToUsed);
    ask(SpriteToUsed, std::string("Which color is ") + kName + "?", msg::ColorGame);
}

}  // namespace tl
