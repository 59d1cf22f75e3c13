/*
 * Asks for the smaller or the bigger of two copies of one picture. The start message leads to ask;
 * fill draws the word and its slot, and reward slides the right button to the board's spot.
 */
#include "app/games/SizeGame.h"

#include "app/contracts/Messages.h"
#include "engine/core/SceneObject.h"

#include "app/question/ScoreManager.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"

namespace tl {

void SizeGame::onCreate() {
    subscribe<&SizeGame::OnSizeGame>(info().start);
}

void SizeGame::OnSizeGame(const BusMessage&) {
    ask(ColorSprite);
}

std::vector<int> SizeGame::fill(int) {
    // Row 5, for example, asks for "bigger" and makes slot 1 the right one.
    const Word& w = kWords[static_cast<size_t>(draw(0, 7))];
    asked_ = w.word;
    ranPlace = w.slot;
    return std::vector<int>(btn.size(), findColor);
}

void SizeGame::reward(int num) {
    SceneObject& picked = *btn[static_cast<size_t>(num)];
    if (ScoreManager* score = ScoreManager::Instance()) score->increaseQuestionNumber();
    // Disabled, so it takes no second tap during the 3 s move.
    if (auto* b = picked.get<Button>()) b->setEnabled(false);
    for (size_t k = 0; k < btn.size(); ++k)
        if (static_cast<int>(k) != num) btn[k]->setActive(false);
    const Vec3 spot = board ? board->position() : picked.position();
    engine().tweener().move(picked, spot, 3.0f).onComplete([this] { MyCallback(); });
}

ChoiceBoard& addSizeGame(SceneObject& games) {
    return games.add<SizeGame>();
}

}  // namespace tl
