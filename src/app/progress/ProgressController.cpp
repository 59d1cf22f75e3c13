#include "app/progress/ProgressController.h"

#include <algorithm>

#include "app/contracts/Games.h"
#include "app/contracts/Messages.h"
#include "app/contracts/Words.h"
#include "app/progress/Practice.h"
#include "engine/core/Engine.h"
#include "engine/render/TextLabel.h"

namespace tl {

namespace {

void setActive(SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

void setText(TextLabel* label, const std::string& text) {
    if (label) label->setText(text);
}

// A weekday's letter, from Monday; its day is the context, as two days may share a letter.
std::string weekdayLetter(int64_t day) {
    switch (day) {
        case 0:
            return trc("Monday", "M");
        case 1:
            return trc("Tuesday", "T");
        case 2:
            return trc("Wednesday", "W");
        case 3:
            return trc("Thursday", "T");
        case 4:
            return trc("Friday", "F");
        case 5:
            return trc("Saturday", "S");
        default:
            return trc("Sunday", "S");
    }
}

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

bool ProgressController::practiceOn() const {
    return Practice::on(engine());
}

void ProgressController::practiceTapped() {
    pop();
    if (!Practice::set(engine(), !practiceOn())) engine().log("Progress: the practice switch was not kept");
    setText(practiceText, practiceOn() ? tr("On") : tr("Off"));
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
    HistoryStore* store = engine().service<HistoryStore>();
    if (!store || !store->clear()) engine().log("Progress: the history could not be cleared");
    setActive(clearConfirm, false);
    refresh();
}

std::string ProgressController::itemLabel(int game, const std::string& item) {
    if (game == kDifferentBoard) return tr("odd one out");
    if (game == kLettersBoard) {
        std::string upper = item;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return upper;
    }
    // A number shows as its digits; a colour, shape or size in the current language's words.
    if (game == kNumberBoard || game < 0 || static_cast<size_t>(game) >= kGames.size()) return item;
    return trc(game == kSizeBoard ? "sizes" : kGames[static_cast<size_t>(game)].sets[0].folder, item);
}

std::string ProgressController::shareText(int firstTry, int answered) {
    if (answered <= 0) return "\u2013";
    return std::to_string((firstTry * 100 + answered / 2) / answered) + "%";
}

void ProgressController::refresh() {
    setText(practiceText, practiceOn() ? tr("On") : tr("Off"));
    const HistoryStore* store = engine().service<HistoryStore>();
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
        setText(b.weekday, weekdayLetter(((day % 7) + 7) % 7));
    }
}

}  // namespace tl
