#include "app/games/ChoiceBoard.h"

#include "app/question/ScoreManager.h"
#include "engine/core/Engine.h"
#include "engine/render/Button.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

namespace {
constexpr std::array<int, 8> kSlotOfDraw{0, 1, 2, 3, 3, 2, 1, 0};
}

int ChoiceBoard::draw(int a, int b) {
    return engine().random().range(a, b + 1);
}

void ChoiceBoard::seedFromClock() {
    engine().random().seed(engine().clock().seedTicks());
}

void ChoiceBoard::publish(const char* type, BusData data) {
    engine().bus().publish(this, type, std::move(data));
}

void ChoiceBoard::openButtons(size_t n) {
    n = std::min(n, btn.size());
    for (size_t k = 0; k < n; ++k) btn[k]->setActive(true);
    for (size_t k = 0; k < n; ++k)
        if (auto* b = btn[k]->get<Button>()) b->setEnabled(true);
    for (size_t k = 0; k < n; ++k) currentPosition[k] = btn[k]->position();
}

std::array<int, 4> ChoiceBoard::drawDistractors(int n, int target) {
    for (;;) {
        std::array<int, 4> a{draw(0, n - 1), draw(0, n - 1), draw(0, n - 1), draw(0, n - 1)};
        bool ok = true;
        for (size_t i = 0; i < 4 && ok; ++i) {
            if (a[i] == target) ok = false;
            for (size_t j = i + 1; j < 4 && ok; ++j)
                if (a[i] == a[j]) ok = false;
        }
        if (ok) return a;
    }
}

int ChoiceBoard::drawSlot() {
    return kSlotOfDraw[static_cast<size_t>(draw(0, 7))];
}

void ChoiceBoard::setImage(size_t slot, const SpriteRef& sprite) {
    if (slot >= btn.size()) return;
    if (auto* r = btn[slot]->get<SpriteRenderer>()) r->sprite = sprite;
}

void ChoiceBoard::checkIfcorrect(int num) {
    if (num < 0 || static_cast<size_t>(num) >= btn.size()) return;
    if (num != ranPlace) {
        publish("OnWrong");
        publish("NegativeAudio");
        return;
    }
    publish("OnCorrect");
    publish("OnParticle", btn[static_cast<size_t>(num)]->position());
    publish("PositiveAudio");
    reward(num);
}

void ChoiceBoard::reward(int num) {
    SceneObject& picked = *btn[static_cast<size_t>(num)];
    if (auto* b = picked.get<Button>()) b->setEnabled(false);  // stays visible, takes no taps
    if (ScoreManager* score = ScoreManager::Instance()) score->increaseQuestionNumber();
    for (size_t k = 0; k < btn.size(); ++k)
        if (static_cast<int>(k) != num) btn[k]->setActive(false);
    const Vec3 spot = board ? board->position() : picked.position();
    Tweener& tw = engine().tweener();
    tw.move(picked, spot, 1.0f);
    tw.scale(picked, {2, 2, 2}, 3.0f).onComplete([this] { MyCallback(); });
}

void ChoiceBoard::MyCallback() {
    for (size_t k = 0; k < btn.size() && k < currentPosition.size(); ++k)
        btn[k]->setPosition(currentPosition[k]);
    if (static_cast<size_t>(ranPlace) < btn.size())
        btn[static_cast<size_t>(ranPlace)]->setLocalScale(Vec3::one());
    publish("GameDecider");
}

void ChoiceBoard::remap(const CloneMap& map) {
    for (auto*& b : btn) b = map.map(b);
    board = map.map(board);
}

}  // namespace tl
