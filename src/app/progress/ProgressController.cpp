/*
 * Runs a panel that shows one child's history, practice switch and clear button. openTapped queues
 * the panel's labels and asks the parent gate, and the gate's answer opens the panel and calls
 * refresh. refresh starts a read on the worker and holds it in reading_, showReading blanks the
 * old figures, and onFrame hands the finished summary to show. Switching child or clearing the
 * history goes through refresh again, which replaces reading_, so the result of an earlier read is
 * not shown.
 */
#include "app/progress/ProgressController.h"

#include <algorithm>

#include "app/contracts/Games.h"
#include "app/contracts/Messages.h"
#include "app/contracts/Words.h"
#include "app/family/Children.h"
#include "app/progress/Practice.h"
#include "engine/core/Engine.h"
#include "engine/core/WorkerThread.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/TextLabel.h"

namespace tl {

namespace {

// Null is skipped, so a caller can pass a scene reference that was never set.
void setActive(SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

void setText(TextLabel* label, const std::string& text) {
    if (label) label->setText(text);
}

// A weekday's letter, from Monday; its day is the context, as two days may share a letter.
std::string weekdayLetter(int64_t day) {
    // Expects 0 to 6, with 0 as Monday; Sunday's 6 is taken by the default case.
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

// Chips for items, with the count beside each when `counted`; unused chips are hidden. With a
// right edge, each chip is as wide as its words (all in one type size) and they run on along
// their line, the next line where one is full; those that fit on no line are left out.
void fillChips(const std::vector<TextLabel*>& chips, TextLabel* none,
               const std::vector<HistoryStore::Item>& items, bool counted, float right) {
    constexpr float kPad = 0.36f, kGap = 0.12f;
    std::vector<float> lines;  // the y of each line, from the chips as the scene laid them out
    float left = 0.0f;
    for (size_t i = 0; i < chips.size(); ++i) {
        const SceneObject& o = chips[i]->object();
        const float y = o.localPosition().y;
        if (std::find(lines.begin(), lines.end(), y) == lines.end()) lines.push_back(y);
        // A chip's position is its centre, so half the width is taken off to get the edge the
        // lines start from.
        if (i == 0)
            if (const auto* img = o.get<SpriteRenderer>()) left = o.localPosition().x - img->size().first / 2;
    }
    size_t line = 0;
    float x = left;
    for (size_t i = 0; i < chips.size(); ++i) {
        TextLabel& chip = *chips[i];
        // With no right edge, no image or no measured words, this alone decides: the chip keeps
        // its place and width and is shown when it has an item.
        bool shown = i < items.size();
        if (shown) {
            std::string label = ProgressController::itemLabel(items[i].game, items[i].item);
            if (counted) label += " \u00d7" + std::to_string(items[i].count);
            chip.setText(label);
            auto* img = chip.object().get<SpriteRenderer>();
            // The words are measured after setText, since the chip's width follows from the new
            // label.
            const auto words = right > 0.0f && img ? chip.worldRect() : std::nullopt;
            if (words) {
                const float w = words->width() + kPad;
                // With left 0, right 4 and three chips 1.5 wide, the first two start at 0 and
                // 1.62; the third would run from 3.24 to 4.74, so it starts the next line. The x >
                // left test keeps a chip wider than a whole line from skipping a line that is
                // still empty: it is placed there and runs over.
                if (x + w > right && x > left) {
                    ++line;
                    x = left;
                }
                // Once the lines run out, line stays past the end and x stays at left, so each
                // later measured chip is hidden too, even a short one that would have fitted
                // further up.
                shown = line < lines.size();
                if (shown) {
                    img->width = w;
                    chip.object().setLocalPosition({x + w / 2, lines[line], 0});
                    x += w + kGap;
                }
            }
        }
        setActive(&chip.object(), shown);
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

void ProgressController::onFrame() {
    // Labels made per frame; a higher number finishes sooner but makes each of those frames
    // longer.
    constexpr size_t kMadeAFrame = 4;
    for (size_t i = 0; i < kMadeAFrame && !unmade_.empty(); ++i) {
        (void)unmade_.back()->worldRect();  // the text is made when its size is asked for
        unmade_.pop_back();
    }
    if (!reading_) return;
    // A headless run waits for it at the next frame, as for every background load, so a script
    // sees the same frames on any machine.
    if (!reading_->ready && engine().options().waitForBackgroundLoads)
        WorkerThread::install(engine()).drain();
    if (!reading_->ready) return;
    // Moving the pointer out empties reading_, so reading() turns false and the result is shown
    // once, while done keeps the summary alive until show returns.
    const auto done = std::move(reading_);
    const HistoryStore* store = shownHistory();
    if (!done->read && store)  // the worker could not open the file: read it here after all
        show(store->summary(readingToday_, missed.size(), mastered.size()), readingToday_);
    else
        show(done->summary, readingToday_);
}

void ProgressController::describe(nlohmann::json& j) const {
    j["reading"] = reading();
}

void ProgressController::pop() {
    engine().bus().publish(this, msg::PopButton, 1);
}

// Clears the queue first, so a second tap while the gate is still up does not list the labels
// twice. The queue holds plain pointers to the panel's labels and owns none of them.
void ProgressController::openTapped() {
    pop();
    unmade_.clear();
    // Visits the object and all its descendants; the lambda is passed to itself because it cannot
    // refer to its own name.
    const auto collect = [this](const auto& self, const SceneObject& o) -> void {
        if (auto* label = o.get<TextLabel>()) unmade_.push_back(label);
        for (const auto& child : o.children()) self(self, *child);
    };
    if (progressPanel) collect(collect, *progressPanel);
    engine().bus().publish(this, msg::ParentGate, std::string(kGateKey));
}

void ProgressController::OnParentGateReturn(const BusMessage& message) {
    // The gate serves other destinations as well, so an answer with a different word is left
    // alone.
    if (message.asString() != kGateWord) return;
    const Children* family = engine().service<Children>();
    // The panel opens on the child who is playing, not on the one looked at last time.
    shown = family ? family->current() : 0;
    unmade_.clear();  // what is left is made as the panel is drawn
    setActive(clearConfirm, false);
    setActive(progressPanel, true);
    setActive(settingsPanel, false);
    setActive(gear, false);
    refresh();
}

void ProgressController::closeTapped() {
    pop();
    setActive(progressPanel, false);
    setActive(settingsPanel, true);
    setActive(gear, true);
}

// Follows the child on show, who may not be the one playing. Without a Children service the single
// PrefStore stands in; a null result is fine for Practice, which takes it as off.
PrefStore* ProgressController::shownPrefs() const {
    Children* family = engine().service<Children>();
    return family ? family->prefs(shown) : engine().service<PrefStore>();
}

// The same choice as in shownPrefs, for the history. It can be null, so callers check before use.
HistoryStore* ProgressController::shownHistory() const {
    return engine().service<Children>() ? HistoryStore::ofChild(engine(), shown)
                                        : engine().service<HistoryStore>();
}

bool ProgressController::practiceOn() const {
    return Practice::on(shownPrefs());
}

void ProgressController::practiceTapped() {
    pop();
    if (!Practice::set(shownPrefs(), !practiceOn()))
        engine().log("Progress: the practice switch was not kept");
    // The switch is read back instead of assumed, so after a failed write the label still tells
    // what is kept.
    setText(practiceText, practiceOn() ? tr("On") : tr("Off"));
}

void ProgressController::showChild(size_t index) {
    const Children* family = engine().service<Children>();
    const size_t n = family ? family->count() : 1;
    // The remainder wraps past the last child: with three children, going on from 2 gives 3 % 3 =
    // 0.
    shown = index % n;
    // An open question about clearing was asked for the child on show, so it is put away before
    // another child takes the place; otherwise a yes would clear the wrong history.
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
    // n is added before 1 is taken off because the index is unsigned and 0 - 1 would become a huge
    // number. With three children, going back from 0 gives 0 + 3 - 1 = 2.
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
    // A missing store is logged like a failed clear; either way refresh then shows what is really
    // held.
    if (!store || !store->clear()) engine().log("Progress: the history could not be cleared");
    setActive(clearConfirm, false);
    refresh();
}

std::string ProgressController::itemLabel(int game, const std::string& item) {
    if (game == kDifferentBoard) return tr("odd one out");
    if (game == kLettersBoard) {
        std::string upper = item;
        // The unsigned char parameter matters: toupper is undefined for a negative char, which a
        // byte above 127 can be.
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return upper;
    }
    // A number shows as its digits; a colour, shape or size in the current language's words.
    if (game == kNumberBoard || game < 0 || static_cast<size_t>(game) >= kGames.size()) return item;
    // The check above keeps the index within kGames. The first argument is the translation
    // context: sizes have one of their own, other games use the folder of their first set.
    return trc(game == kSizeBoard ? "sizes" : kGames[static_cast<size_t>(game)].sets[0].folder, item);
}

// Whole percent, rounded to the nearest by adding half the divisor: 2 of 3 gives (200 + 1) / 3 =
// 67%, and 1 of 8 gives (100 + 4) / 8 = 13%. With nothing answered a dash is shown, which also
// avoids dividing by zero.
std::string ProgressController::shareText(int firstTry, int answered) {
    if (answered <= 0) return "\u2013";
    return std::to_string((firstTry * 100 + answered / 2) / answered) + "%";
}

void ProgressController::refresh() {
    const Children* family = engine().service<Children>();
    // An index beyond the family's list falls back to the first child, before list() is indexed
    // below.
    if (family && shown >= family->count()) shown = 0;
    setActive(childSwitch, family && family->count() > 1);
    if (family && family->count() > 1) {
        const Children::Child& child = family->list()[shown];
        // The place in kPictures is also the index into pictures, so both must keep the same
        // order. The size check leaves the image as it is when pictures has no such entry.
        const auto* at = std::find(Children::kPictures.begin(), Children::kPictures.end(), child.picture);
        const auto picture = static_cast<size_t>(at - Children::kPictures.begin());
        if (Image* image = childPicture ? childPicture->get<Image>() : nullptr;
            image && picture < pictures.size())
            image->sprite = pictures[picture];
        setText(childName, Children::shortName(child.name, 16));
    }
    setText(practiceText, practiceOn() ? tr("On") : tr("Off"));
    // The shown child's history, read on the worker from that child's own file.
    HistoryStore* store = shownHistory();
    const int64_t today = HistoryStore::dayOf(engine().clock().localTicks());
    if (!store) {
        // Drops a read still under way, so that it cannot fill the panel over the empty summary
        // shown here.
        reading_.reset();
        show({}, today);
        return;
    }
    // The history is read on the worker: the panel is up at once, and fills in when it is read.
    readingToday_ = today;
    reading_ = store->summaryLater(WorkerThread::install(engine()), today, missed.size(), mastered.size());
    // A read that is finished already takes the same path as a later one, and the waiting marks
    // are never put up.
    if (reading_->ready) {
        onFrame();
        return;
    }
    showReading();
}

// Wipes what the panel showed before, so one child's figures do not stand under another's name
// during the read. Weekday letters stay, since they depend on the date and not on the child.
void ProgressController::showReading() {
    const std::string waiting = "\u2026";
    for (const Row& r : rows) {
        setText(r.sets, waiting);
        setText(r.questions, waiting);
        setText(r.share, "");
        setActive(r.bar, false);
    }
    for (auto* chip : missed) setActive(&chip->object(), false);
    for (auto* chip : mastered) setActive(&chip->object(), false);
    setActive(missedNone ? &missedNone->object() : nullptr, false);
    setActive(masteredNone ? &masteredNone->object() : nullptr, false);
    for (const DayBar& b : days) {
        setActive(b.bar, false);
        setText(b.count, "");
    }
}

void ProgressController::show(const HistoryStore::Summary& s, int64_t today) {
    if (HistoryStore* store = shownHistory()) store->noteSkipped(s.skipped, engine());
    // rows and s.games share one index, so the summary needs an entry for each row.
    for (size_t g = 0; g < rows.size(); ++g) {
        const Row& r = rows[g];
        const HistoryStore::GameFigures& f = s.games[g];
        setText(r.sets, std::to_string(f.sets));
        setText(r.questions, std::to_string(f.answered));
        setText(r.share, shareText(f.firstTry, f.answered));
        if (r.bar) {
            const float share =
                f.answered > 0 ? static_cast<float>(f.firstTry) / static_cast<float>(f.answered) : 0;
            r.bar->setActive(f.answered > 0);
            Vec3 at = r.bar->localPosition();
            // The bar scales about its centre, so it is shifted to hold its left edge still. With
            // barWidth 4 and share 0.5 the centre is -2 + 1 = -1, and the bar runs from -2 to 0.
            at.x = -r.barWidth / 2 + r.barWidth * share / 2;
            r.bar->setLocalPosition(at);
            r.bar->setLocalScale({share, 1, 1});
        }
    }
    fillChips(missed, missedNone, s.missed, true, chipsRight);
    fillChips(mastered, masteredNone, s.mastered, false, chipsRight);

    // At least 1, so days without any answers do not divide by zero; otherwise the busiest day
    // gets the full height.
    const int most = std::max(1, *std::max_element(s.days.begin(), s.days.end()));
    for (size_t d = 0; d < days.size(); ++d) {
        const DayBar& b = days[d];
        const int n = s.days[d];
        const float part = static_cast<float>(n) / static_cast<float>(most);
        if (b.bar) {
            b.bar->setActive(n > 0);
            Vec3 at = b.bar->localPosition();
            // The same shift upwards: with base 0, height 2 and 4 answers against a most of 8,
            // part is 0.5 and the centre 0.5, so the bar stands from 0 to 1 and its count at 1.2.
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
        // The last bar is today and each one before it a day earlier.
        const int64_t day = today - static_cast<int64_t>(days.size() - 1 - d);
        // Day 0 is a Monday. In C++ the remainder of a negative number is negative, so 7 is added
        // and the remainder taken again: day -1 gives -1, then 6, a Sunday.
        setText(b.weekday, weekdayLetter(((day % 7) + 7) % 7));
    }
}

}  // namespace tl
