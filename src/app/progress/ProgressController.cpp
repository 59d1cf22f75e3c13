#include "app/progress/ProgressController.h"

#include <algorithm>

#include "app/contracts/Games.h"
#include "app/contracts/Messages.h"
#include "app/contracts/Words.h"
#include "app/family/Children.h"
#include "app/progress/Practice.h"
#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/render/TextLabel.h"
#include "engine/store/PrefStore.h"

namespace tl {

namespace {

void setActive(SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

void setText(TextLabel* label, const std::string& text) {
    if (label) label->setText(text);
}

// Day 0 (1 January of year 1) was a Monday.
constexpr const char* kWeekdays[] = {"M", "T", "W", "T", "F", "S", "S"};

// Chips for items, with the count beside each when `counted`; unused chips are hidden.
void fillChips(const std::vector<TextLabel*>& chips, TextLabel* none,
               const std::vector<HistoryStore::Item>& items, bool counted) {
    for (size_t i = 0; i < chips.size(); ++i) {
        const bool shown = i < items.size();
        setActive(&chips[i]->object(), shown);
        if (!shown) continue;
        std::string label = ProgressController::itemLabel(items[i].game, items[i].item);
        if (counted) label += " \u00d7" + std::to_string(items[i].count);
        chips[i]->setText(label);
        // A long name still fits its chip.
        chips[i]->fontSize = label.size() > 11 ? static_cast<int>(30 * 11 / label.size()) : 30;
    }
    if (none) setActive(&none->object(), items.empty());
}

}  // namespace

void ProgressController::onEnable() {
    subscribe<&ProgressController::OnParentGateReturn>(msg::ParentGateReturn);
}

void ProgressController::onStart() {
    setActive(progressPanel, false);
    setActive(clearConfirm, false);
}

void ProgressController::pop() {
    engine().bus().publish(this, msg::PopButton, 1);
}

void ProgressController::openTapped() {
    pop();
    engine().bus().publish(this, msg::ParentGate, std::string(kGateKey));
}

void ProgressController::OnParentGateReturn(const BusMessage& message) {
    if (message.asString() != kGateWord) return;
    const Children* family = engine().service<Children>();
    shown = family ? family->current() : 0;
    refresh();
    setActive(clearConfirm, false);
    setActive(progressPanel, true);
    setActive(settingsPanel, false);
}

void ProgressController::closeTapped() {
    pop();
    setActive(progressPanel, false);
    setActive(settingsPanel, true);
}

PrefStore* ProgressController::shownPrefs() const {
    Children* family = engine().service<Children>();
    return family ? family->prefs(shown) : engine().service<PrefStore>();
}

HistoryStore* ProgressController::shownHistory() const {
    Children* family = engine().service<Children>();
    return family ? family->history(shown) : engine().service<HistoryStore>();
}

bool ProgressController::practiceOn() const {
    return Practice::on(shownPrefs());
}

void ProgressController::practiceTapped() {
    pop();
    if (!Practice::set(shownPrefs(), !practiceOn()))
        engine().log("Progress: the practice switch was not kept");
    setText(practiceText, practiceOn() ? tr("On") : tr("Off"));
}

void ProgressController::showChild(size_t index) {
    const Children* family = engine().service<Children>();
    const size_t n = family ? family->count() : 1;
    shown = index % n;
    setActive(clearConfirm, false);
    refresh();
}

void ProgressController::nextChild() {
    pop();
    showChild(shown + 1);
}

void ProgressController::previousChild() {
    pop();
    const Children* family = engine().service<Children>();
    const size_t n = family ? family->count() : 1;
    showChild(shown + n - 1);
}

void ProgressController::clearTapped() {
    pop();
    setActive(clearConfirm, true);
}

void ProgressController::clearCancelled() {
    pop();
    setActive(clearConfirm, false);
}

void ProgressController::clearConfirmed() {
    pop();
    HistoryStore* store = shownHistory();
    if (!store || !store->clear()) engine().log("Progress: the history could not be cleared");
    setActive(clearConfirm, false);
    refresh();
}

std::string ProgressController::itemLabel(int game, const std::string& item) {
    if (game == kDifferentBoard) return "odd one out";
    if (game == kLettersBoard) {
        std::string upper = item;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return upper;
    }
    return item;
}

std::string ProgressController::shareText(int firstTry, int answered) {
    if (answered <= 0) return "\u2013";
    return std::to_string((firstTry * 100 + answered / 2) / answered) + "%";
}

void ProgressController::refresh() {
    const Children* family = engine().service<Children>();
    if (family && shown >= family->count()) shown = 0;
    setActive(childSwitch, family && family->count() > 1);
    if (family && family->count() > 1) {
        const Children::Child& child = family->list()[shown];
        const auto* at = std::find(Children::kPictures.begin(), Children::kPictures.end(), child.picture);
        const auto picture = static_cast<size_t>(at - Children::kPictures.begin());
        if (Image* image = childPicture ? childPicture->get<Image>() : nullptr;
            image && picture < pictures.size())
            image->sprite = pictures[picture];
        setText(childName, Children::shortName(child.name, 16));
    }
    setText(practiceText, practiceOn() ? tr("On") : tr("Off"));
    const HistoryStore* store = shownHistory();
    const int64_t today = HistoryStore::dayOf(engine().clock().localTicks());
    const HistoryStore::Summary s =
        store ? store->summary(today, missed.size(), mastered.size()) : HistoryStore::Summary{};
    for (size_t g = 0; g < rows.size(); ++g) {
        const Row& r = rows[g];
        const HistoryStore::GameFigures& f = s.games[g];
        setText(r.sets, std::to_string(f.sets));
        // The mixed level's questions count under their own games.
        const bool mixed = g == static_cast<size_t>(HistoryStore::kMixed);
        setText(r.questions, mixed ? "" : std::to_string(f.answered));
        setText(r.share, mixed ? "" : shareText(f.firstTry, f.answered));
        if (r.bar) {
            const float share =
                f.answered > 0 ? static_cast<float>(f.firstTry) / static_cast<float>(f.answered) : 0;
            r.bar->setActive(!mixed && f.answered > 0);
            Vec3 at = r.bar->localPosition();
            at.x = -r.barWidth / 2 + r.barWidth * share / 2;
            r.bar->setLocalPosition(at);
            r.bar->setLocalScale({share, 1, 1});
        }
    }
    fillChips(missed, missedNone, s.missed, true);
    fillChips(mastered, masteredNone, s.mastered, false);

    const int most = std::max(1, *std::max_element(s.days.begin(), s.days.end()));
    for (size_t d = 0; d < days.size(); ++d) {
        const DayBar& b = days[d];
        const int n = s.days[d];
        const float part = static_cast<float>(n) / static_cast<float>(most);
        if (b.bar) {
            b.bar->setActive(n > 0);
            Vec3 at = b.bar->localPosition();
            at.y = b.base + b.height * part / 2;
            b.bar->setLocalPosition(at);
            b.bar->setLocalScale({1, part, 1});
        }
        if (b.count) {
            b.count->setText(n > 0 ? std::to_string(n) : "");
            Vec3 at = b.count->object().localPosition();
            at.y = b.base + b.height * part + 0.2f;
            b.count->object().setLocalPosition(at);
        }
        const int64_t day = today - static_cast<int64_t>(days.size() - 1 - d);
        setText(b.weekday, kWeekdays[((day % 7) + 7) % 7]);
    }
}

}  // namespace tl
