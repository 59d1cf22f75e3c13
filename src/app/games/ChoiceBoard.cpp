/*
 * Runs one question from draw to reward. A game picks its set with chooseSet and calls ask, which
 * settles the target, fills the slots, opens the buttons and publishes the caption and audio. Taps
 * then come in through checkIfcorrect: a wrong one leaves the question open, a right one starts
 * reward, whose animation ends in MyCallback. findColor, ranPlace and currentPosition carry the
 * question between these steps, so the buttons must be back home before the next ask records their
 * positions.
 */
#include "app/games/ChoiceBoard.h"
#include "app/contracts/Messages.h"
#include "app/contracts/QuestionHint.h"
#include "app/contracts/Words.h"

#include "app/games/CardReaction.h"
#include "app/question/ScoreManager.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"

namespace tl {

namespace {
// Each slot appears twice, so a uniform draw gives every slot the same chance; a draw of 5 gives
// slot 2. The default fill uses the result as an index, so it needs at least four buttons.
constexpr std::array<int, 8> kSlotOfDraw{0, 1, 2, 3, 3, 2, 1, 0};

// Counts in words, so the log reads as a sentence.
std::string count(size_t n) {
    constexpr const char* kWords[] = {"no",   "one", "two",   "three", "four",
                                      "five", "six", "seven", "eight", "nine"};
    return n < std::size(kWords) ? kWords[n] : std::to_string(n);
}
}  // namespace

void ChoiceBoard::chooseSet(int difficulty, std::vector<SpriteRef>& inUse) {
    const auto sets = pictureSets();
    // Difficulty counts from 1: 2 copies sets[1] into inUse.
    if (difficulty >= 1 && static_cast<size_t>(difficulty) <= sets.size())
        inUse = *sets[static_cast<size_t>(difficulty - 1)];
}

void ChoiceBoard::ask(const std::vector<SpriteRef>& set) {
    const char* audioKey = info().start;
    const int n = static_cast<int>(set.size());
    // With four buttons the default minimum is five pictures, because drawDistractors fills all
    // four slots without the target. Four pictures would leave three candidates for four slots,
    // and its loop could never end.
    if (btn.empty() || set.size() < minimumSet()) {
        // No set chosen yet, or one too small to fill the board: drawing would never finish.
        engine().log(std::string(audioKey) + ": " + count(set.size()) + " pictures cannot fill " +
                     count(btn.size()) + " slots; the board needs at least " + count(minimumSet()));
        return;
    }
    seedFromClock();
    findColor = drawTarget(n);
    // Comes after drawTarget, whose result it may replace, and before fill, which must keep the
    // final target out of the other slots.
    takeHint(set, audioKey);
    currentPosition = {};
    const std::vector<int> shown = fill(n);
    const std::string said = word(set);
    // The caption names the item in the current language; the clips and the history keep its id.
    publish(msg::OnSetQuestion, trf(info().caption, {{"name", trc(wordContext(), said)}}));
    openButtons();
    for (size_t k = 0; k < btn.size() && k < shown.size(); ++k)
        setImage(k, set[static_cast<size_t>(shown[k])]);
    publish(msg::QuestionAudio, StringPair{audioKey, said});
}

std::vector<int> ChoiceBoard::fill(int n) {
    // Every slot gets a distractor first, then the target overwrites one. With target 2, a draw of
    // {0, 4, 1, 5} and slot 2 become {0, 4, 2, 5}.
    std::vector<int> shown = drawDistractors(n, findColor);
    ranPlace = drawSlot();
    shown[static_cast<size_t>(ranPlace)] = findColor;
    return shown;
}

std::string ChoiceBoard::word(const std::vector<SpriteRef>& set) const {
    const SpriteRef& target = set[static_cast<size_t>(findColor)];
    return target ? target->name : "";
}

int ChoiceBoard::draw(int a, int b) {
    // The upper end of range is exclusive, hence b + 1.
    return engine().random().range(a, b + 1);
}

void ChoiceBoard::takeHint(const std::vector<SpriteRef>& set, const char* audioKey) {
    QuestionHint* hint = engine().service<QuestionHint>();
    if (!hint) return;
    const std::string item = hint->take(audioKey);
    if (item.empty()) return;
    // An item that is not in this set leaves the drawn target as it was.
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i] && set[i]->name == item) findColor = static_cast<int>(i);
}

void ChoiceBoard::seedFromClock() {
    engine().random().seed(engine().clock().seedTicks());
}

void ChoiceBoard::publish(const char* type, BusData data) {
    engine().bus().publish(this, type, std::move(data));
}

// Undoes what reward did to the buttons, then records where they stand as home. It handles no more
// buttons than currentPosition has places.
void ChoiceBoard::openButtons() {
    const size_t n = std::min(btn.size(), currentPosition.size());
    for (size_t k = 0; k < n; ++k) btn[k]->setActive(true);
    for (size_t k = 0; k < n; ++k)
        if (auto* b = btn[k]->get<Button>()) b->setEnabled(true);
    for (size_t k = 0; k < n; ++k) currentPosition[k] = btn[k]->position();
}

std::vector<int> ChoiceBoard::drawDistractors(int n, int target) {
    std::vector<int> a(btn.size());
    // Starts again from scratch on any clash, so n must be greater than the number of slots. In
    // the tightest case, four slots and n = 5, 24 of 625 draws pass, about one in 26.
    for (;;) {
        for (int& i : a) i = draw(0, n - 1);
        bool ok = true;
        for (size_t i = 0; i < a.size() && ok; ++i) {
            if (a[i] == target) ok = false;
            for (size_t j = i + 1; j < a.size() && ok; ++j)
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
    // A wrong tap disables nothing, so the child can try again on the same question.
    if (num != ranPlace) {
        if (auto* reaction = btn[static_cast<size_t>(num)]->get<CardReaction>()) reaction->react();
        publish(msg::OnWrong);
        publish(msg::NegativeAudio);
        return;
    }
    publish(msg::OnCorrect);
    publish(msg::OnParticle, btn[static_cast<size_t>(num)]->position());
    publish(msg::PositiveAudio);
    reward(num);
}

void ChoiceBoard::reward(int num) {
    SceneObject& picked = *btn[static_cast<size_t>(num)];
    // Done before the flight starts, so another tap on the flying picture cannot count the
    // question twice.
    if (auto* b = picked.get<Button>()) b->setEnabled(false);  // stays visible, takes no taps
    if (ScoreManager* score = ScoreManager::Instance()) score->increaseQuestionNumber();
    for (size_t k = 0; k < btn.size(); ++k)
        if (static_cast<int>(k) != num) btn[k]->setActive(false);
    const Vec3 spot = board ? board->position() : picked.position();
    Tweener& tw = engine().tweener();
    tw.move(picked, spot, 1.0f);
    // The callback hangs on the scaling because it outlasts the move, 3 s against 1 s.
    tw.scale(picked, {2, 2, 2}, 3.0f).onComplete([this] { MyCallback(); });
}

void ChoiceBoard::MyCallback() {
    // Positions and scale go back before GameDecider is published, since the next question takes
    // the current positions as home. Only the ranPlace button grew, so only its scale is reset.
    for (size_t k = 0; k < btn.size() && k < currentPosition.size(); ++k)
        btn[k]->setPosition(currentPosition[k]);
    if (static_cast<size_t>(ranPlace) < btn.size())
        btn[static_cast<size_t>(ranPlace)]->setLocalScale(Vec3::one());
    publish(msg::GameDecider);
}

void ChoiceBoard::remap(const CloneMap& map) {
    // Points the clone at its own buttons and board instead of those of the object it was copied
    // from.
    for (auto*& b : btn) b = map.map(b);
    board = map.map(board);
}

}  // namespace tl
