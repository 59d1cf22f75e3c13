/*
 * Holds a request back until an acceptable birth year is typed, then publishes the answer for its
 * destination. OnShowParentGate stores the key in goingTo and shows the panel; checkYearBirth
 * judges the text and either calls parentGateApproved, which looks the key up in the table, or
 * publishes OnShakeParent. The lock itself subscribes to that message, so a refusal comes back to
 * it as a shake that ends by hiding the panel.
 */
#include "app/parent/ParentLock.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "app/contracts/Messages.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/InputField.h"

namespace tl {

namespace {

struct Destination {
    const char* key;
    const char* logLine;  // nullptr: nothing is logged
    const char* message;
    const char* word;  // nullptr: the message carries the int 0
};

// The one list of places behind the gate; a new place is one more row.
constexpr Destination kDestinations[] = {
    {"TBSITE", nullptr, msg::ParentGateReturn, "tbsite"},
    {"RATING", "opening rating", msg::ParentGateReturn, "rateme"},
    {"PRIVACY", "opening privacy", msg::ParentGateReturn, "privacy"},
    {"LIKEUS", "opening likeus", msg::ParentGateReturn, "likeus"},
    {"CONTACTUS", "opening contactus", msg::ParentGateReturn, "contactus"},
    {"MOREGAMES", "opening moregames", msg::ParentGateReturn, "moregames"},
    {"CROSSPROMO", nullptr, msg::OnGoToLink, nullptr},
    // The grown-ups' progress panel, inside the app but for grown-ups only.
    {"PROGRESS", "opening progress", msg::ParentGateReturn, "progress"},
    // The family's language, a choice for grown-ups too.
    {"LANGUAGE", "opening language", msg::ParentGateReturn, "language"},
    // The list of the children who play, with their books: for grown-ups only.
    {"CHILDREN", "opening children", msg::ParentGateReturn, "children"},
};

// The cast matters: isspace is undefined for a negative char, which a UTF-8 byte can be.
bool space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

// Trims both ends, takes one sign, then builds the value digit by digit: "42" goes 4, then 42. An
// empty text or a lone sign gives nothing.
std::optional<int> ParentLock::parseInt(std::string_view text) {
    size_t i = 0, end = text.size();
    while (i < end && space(text[i])) ++i;
    while (end > i && space(text[end - 1])) --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == end) return std::nullopt;
    int64_t value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Lets 2147483648 through for now, since with a minus it is the lowest 32-bit value.
        // Testing inside the loop also keeps a long run of digits from overflowing value.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Without a minus, 2147483648 is one too large and is refused here.
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int>(value);
}

ParentLock::Verdict ParentLock::judgeYear(std::string_view text, int oldest, int latest) {
    const std::optional<int> year = parseInt(text);
    // The length is that of the untrimmed text, so "1985 " with a trailing space is unreadable,
    // while " 985" goes on to the range test as 985.
    if (!year || text.size() != 4) return Verdict::Unreadable;
    if (*year < oldest || *year > latest) return Verdict::OutOfRange;
    return Verdict::Accepted;
}

void ParentLock::onEnable() {
    subscribe<&ParentLock::OnShowParentGate>(msg::ParentGate);
    subscribe<&ParentLock::OnHideParentGate>(msg::ParentGateHide);
    subscribe<&ParentLock::OnShakeParent>(msg::OnShakeParent);
}

void ParentLock::onStart() {
    if (popUpPanel) {
        // Read before a shake can move the panel; OnShakeParent puts it back on this spot.
        restPosition_ = popUpPanel->position();
        popUpPanel->setActive(false);
    }
    audioPlayer = object().get<AudioSource>();
}

void ParentLock::OnShowParentGate(const BusMessage& message) {
    if (textInput) textInput->setText("");
    // A request without a string clears the previous key, so an approval then publishes nothing.
    goingTo = message.hasString() ? std::optional<std::string>(message.asString()) : std::nullopt;
    // With the gate switched off, the request is approved at once and the panel is not shown.
    if (!AndroidParentGate) {
        parentGateApproved();
        return;
    }
    if (popUpPanel) popUpPanel->setActive(true);
    // A grown-up can type at once, without tapping the field first.
    if (textInput && textInput->isEnabled()) engine().input().setTextFocus(textInput);
}

void ParentLock::OnHideParentGate(const BusMessage&) {
    if (popUpPanel) popUpPanel->setActive(false);
}

void ParentLock::checkYearBirth() {
    const std::string text = textInput ? textInput->text() : std::string();
    switch (judgeYear(text, oldestYear, validYear)) {
        case Verdict::Unreadable:
            engine().bus().publish(this, msg::OnShakeParent, 0);
            return;
        case Verdict::OutOfRange:
            engine().bus().publish(this, msg::OnShakeParent, 0);
            engine().log("Year Entered Wrong");
            return;
        case Verdict::Accepted:
            parentGateApproved();
            if (textInput) textInput->setText("");
            return;
    }
}

void ParentLock::closeTapped() {
    if (audioPlayer) audioPlayer->play();
    if (popUpPanel) popUpPanel->setActive(false);
    goingTo.reset();
}

void ParentLock::parentGateApproved() {
    if (popUpPanel) popUpPanel->setActive(false);
    if (!goingTo) return;
    // A key that matches no row publishes nothing, though the panel is already hidden.
    for (const Destination& d : kDestinations) {
        if (*goingTo != d.key) continue;
        if (d.logLine) engine().log(d.logLine);
        if (d.word)
            engine().bus().publish(this, d.message, std::string(d.word));
        else
            engine().bus().publish(this, d.message, 0);
        return;
    }
}

void ParentLock::OnShakeParent(const BusMessage&) {
    engine().log("shake");
    if (!popUpPanel) return;
    // A second refusal during a shake starts over from the rest position, so the panel never
    // stays off-centre.
    engine().tweener().kill(*popUpPanel);
    popUpPanel->setPosition(restPosition_);
    // The lock may be gone when the shake ends, so the callback holds a weak reference.
    WeakRef<ParentLock> self(this);
    engine().tweener().shake(*popUpPanel, ShakeTime, positionVibrate, vibration, 0.0f).onComplete([self] {
        if (ParentLock* lock = self.get()) lock->closeParent();
    });
}

void ParentLock::closeParent() {
    if (popUpPanel) popUpPanel->setActive(false);
}

}  // namespace tl
