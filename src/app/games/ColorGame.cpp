#include "app/games/ColorGame.h"

#include "engine/core/Engine.h"

namespace tl {

void ColorGame::onCreate() {
    engine().bus().subscribe("ColorGame", Handler::of<&ColorGame::OnColorGame>(this), true);
}

void ColorGame::onDisable() {
    engine().bus().unsubscribe("ColorGame", Handler::of<&ColorGame::OnColorGame>(this), true);
}

void ColorGame::OnColorGame(const BusMessage& message) {
    const int difficulty = message.asInt();
    if (difficulty == 1) SpriteToUsed = ColorSprite;
    if (difficulty == 2) SpriteToUsed = ColorSprite2;
    const int n = static_cast<int>(SpriteToUsed.size());
    if (n < kMinimumSet) {
        // No set chosen yet, or one too small to fill the board with four different pictures.
        engine().log("ColorGame: no sprite set of at least five pictures for difficulty " +
                     std::to_string(difficulty));
        return;
    }
    seedFromClock();
    findColor = draw(0, n - 1);
    currentPosition = {};
    const std::string& name = SpriteToUsed[static_cast<size_t>(findColor)]->name;
    publish("OnSetQuestion", "Which color is " + name + "?");
    openButtons(4);
    std::array<int, 4> shown = drawDistractors(n, findColor);
    ranPlace = drawSlot();
    shown[static_cast<size_t>(ranPlace)] = findColor;
    for (size_t k = 0; k < 4; ++k) setImage(k, SpriteToUsed[static_cast<size_t>(shown[k])]);
    publish("QuestionAudio", StringPair{"ColorGame", name});
}

}  // namespace tl
