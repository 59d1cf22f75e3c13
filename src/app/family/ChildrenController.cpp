/*
 * Walks a grown-up through the list, the editor and the remove question by switching panels on and
 * off, with the Children service as the one source of what is shown. A tap handler pops, checks
 * the service and hands over to the next panel. openEditor sets editing_ and picture_, and
 * saveTapped, removeTapped and removeConfirmed work from them, so it must run before those.
 * Nothing reaches the service until a save or a confirmed removal, and both call refresh
 * afterwards to redraw the list.
 */
#include "app/family/ChildrenController.h"

#include <algorithm>

#include "app/contracts/Messages.h"
#include "app/contracts/Words.h"
#include "app/family/Children.h"
#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextLabel.h"

namespace tl {

namespace {

void setActive(SceneObject* o, bool active) {
    if (o) o->setActive(active);
}

void setSprite(SceneObject* o, const SpriteRef& sprite) {
    // A null sprite leaves the picture that is already there.
    if (Image* image = o ? o->get<Image>() : nullptr; image && sprite) image->sprite = sprite;
}

// An unknown name gives 0, so the result is always a valid index into kPictures; "owl" gives 2.
size_t pictureIndex(const std::string& name) {
    const auto* at = std::find(Children::kPictures.begin(), Children::kPictures.end(), name);
    return at == Children::kPictures.end() ? 0 : static_cast<size_t>(at - Children::kPictures.begin());
}

}  // namespace

void ChildrenController::onEnable() {
    subscribe<&ChildrenController::OnParentGateReturn>(msg::ParentGateReturn);
}

void ChildrenController::onStart() {
    setActive(listPanel, false);
    setActive(editPanel, false);
    setActive(removeConfirm, false);
    // Needed even with the list hidden, because refresh also decides whether the level screen's
    // child button shows.
    refresh();
}

void ChildrenController::pop() {
    engine().bus().publish(this, msg::PopButton, 1);
}

SpriteRef ChildrenController::pictureOf(const std::string& name) const {
    const size_t i = pictureIndex(name);
    // pictures may hold fewer entries than kPictures; the null returned then is ignored by
    // setSprite.
    return i < pictures.size() ? pictures[i] : nullptr;
}

void ChildrenController::openTapped() {
    pop();
    // Opens nothing yet: the list appears in OnParentGateReturn, once the gate answers with
    // kGateWord.
    engine().bus().publish(this, msg::ParentGate, std::string(kGateKey));
}

void ChildrenController::OnParentGateReturn(const BusMessage& message) {
    // Gate answers meant for others arrive here too. The word compared is the lower-case
    // kGateWord, not the kGateKey that was sent.
    if (message.asString() != kGateWord) return;
    refresh();
    setActive(editPanel, false);
    setActive(removeConfirm, false);
    setActive(listPanel, true);
    setActive(settingsPanel, false);
    setActive(gear, false);
}

void ChildrenController::closeTapped() {
    pop();
    setActive(listPanel, false);
    setActive(settingsPanel, true);
    setActive(gear, true);
}

void ChildrenController::refresh() {
    Children* family = engine().service<Children>();
    // Without a family this counts 1, which keeps shown at 1 or more, so the unsigned shown - 1 in
    // the lambda cannot wrap.
    const size_t n = family ? family->count() : 1;
    const bool room = family && n < Children::kMost;
    const size_t shown = n + (room ? 1 : 0);
    const auto at = [&](size_t i) {
        // Centres the row on x = 0. Two children and the add button make shown 3, so with a step
        // of 2.55 they stand at -2.55, 0 and 2.55.
        return Vec3{(static_cast<float>(i) - static_cast<float>(shown - 1) / 2) * slotStep, slotY, 0};
    };
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        setActive(slot.entry, family && i < n);
        if (!family || i >= n) continue;
        if (slot.entry) slot.entry->setLocalPosition(at(i));
        const Children::Child& child = family->list()[i];
        setSprite(slot.entry, pictureOf(child.picture));
        if (slot.name) slot.name->setText(Children::shortName(child.name));
    }
    setActive(addButton, room);
    // The add badge sits where the next child will.
    if (addButton) addButton->setLocalPosition(at(n));
    // One child plays as every family always has: no picture to go back to.
    setActive(childButton, family && n > 1);
    if (family && n > 1) setSprite(childButton, pictureOf(family->list()[family->current()].picture));
}

// An index must exist in the list, as it is read unchecked here; editTapped tests it first. No
// index means a new child.
void ChildrenController::openEditor(std::optional<size_t> index) {
    Children* family = engine().service<Children>();
    if (!family) return;
    editing_ = index;
    const Children::Child child = index ? family->list()[*index] : Children::Child{};
    // A new child gets the first picture no one has yet.
    picture_ = child.picture;
    if (!index) {
        // One is always free: addTapped stops at six children, so at most five of the six pictures
        // are taken. With "bear" and "owl" in use, this picks "fox".
        for (const char* p : Children::kPictures) {
            const auto& list = family->list();
            if (std::none_of(list.begin(), list.end(),
                             [&](const Children::Child& c) { return c.picture == p; })) {
                picture_ = p;
                break;
            }
        }
    }
    // Goes through pickPicture so the mark moves too. A picture name outside kPictures turns into
    // the first picture here, and a save would then keep that one.
    pickPicture(static_cast<int>(pictureIndex(picture_)));
    if (editTitle) editTitle->setText(index ? tr("Change a child") : tr("Add a child"));
    if (nameInput) {
        nameInput->setText(child.name);
        engine().input().setTextFocus(nameInput);
    }
    // The first child stays: its book is the one this device began with.
    setActive(removeButton, index && *index > 0);
    setActive(removeConfirm, false);
    setActive(listPanel, false);
    setActive(editPanel, true);
}

void ChildrenController::editTapped(int index) {
    pop();
    const Children* family = engine().service<Children>();
    if (!family || index < 0 || static_cast<size_t>(index) >= family->count()) return;
    openEditor(static_cast<size_t>(index));
}

void ChildrenController::addTapped() {
    pop();
    const Children* family = engine().service<Children>();
    if (!family || family->count() >= Children::kMost) return;
    openEditor(std::nullopt);
}

void ChildrenController::pickPicture(int index) {
    // An index outside kPictures changes neither the choice nor the mark.
    if (index < 0 || static_cast<size_t>(index) >= Children::kPictures.size()) return;
    picture_ = Children::kPictures[static_cast<size_t>(index)];
    if (pickMark && static_cast<size_t>(index) < picks.size() && picks[static_cast<size_t>(index)]) {
        Vec3 at = picks[static_cast<size_t>(index)]->localPosition();
        // The mark takes the pick's x and z but keeps its own height. These are local positions,
        // so the two line up only while they share a parent's space.
        at.y = pickMark->localPosition().y;
        pickMark->setLocalPosition(at);
    }
}

void ChildrenController::saveTapped() {
    pop();
    Children* family = engine().service<Children>();
    if (!family) return;
    const std::string name = nameInput ? nameInput->text() : std::string();
    // editing_ alone decides between changing a child and adding one. The name goes on as typed,
    // and either call may refuse it.
    const bool kept =
        editing_ ? family->change(*editing_, picture_, name) : family->add(picture_, name).has_value();
    if (!kept) engine().log("Children: not kept");
    // The editor closes whether or not the save was kept; refresh then shows what the list really
    // holds.
    setActive(editPanel, false);
    refresh();
    setActive(listPanel, true);
}

// The family was not touched, so no refresh is needed; the next openEditor overwrites the draft
// picture and name.
void ChildrenController::cancelTapped() {
    pop();
    setActive(editPanel, false);
    setActive(listPanel, true);
}

void ChildrenController::removeTapped() {
    pop();
    const Children* family = engine().service<Children>();
    // Neither a child still being added nor the first child can get as far as the question.
    if (!family || !editing_ || *editing_ == 0) return;
    const std::string& name = family->list()[*editing_].name;
    if (removeTitle)
        removeTitle->setText(name.empty() ? tr("Remove this child?")
                                          : trf("Remove {name}?", {{"name", Children::shortName(name, 24)}}));
    // The editor stays open behind the question, so removeCancelled only has to hide the question
    // again.
    setActive(removeConfirm, true);
}

void ChildrenController::removeConfirmed() {
    pop();
    Children* family = engine().service<Children>();
    if (family && editing_ && !family->remove(*editing_)) engine().log("Children: not removed");
    setActive(removeConfirm, false);
    setActive(editPanel, false);
    // Removal moves later children down one index and may change who is playing, so both the
    // entries and the child button have to be redrawn.
    refresh();
    setActive(listPanel, true);
}

void ChildrenController::removeCancelled() {
    pop();
    setActive(removeConfirm, false);
}

}  // namespace tl
