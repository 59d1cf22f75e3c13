/*
 * Builds the grown-ups' panels for a family: a list of children, an editor for one child and a
 * question before a removal. The code here lays out objects and binds buttons; a
 * ChildrenController on a holder object gets pointers to the panels, labels and slots, and its
 * methods answer the taps. The letter keys are the exception: they go to a LetterPad, which writes
 * to the same name field the controller holds. The controller is made first, because the list and
 * the editor store their pointers in it.
 */
#include "scenes/ChildrenPanel.h"

#include <string>

#include "app/contracts/Words.h"
#include "app/family/Children.h"
#include "app/family/ChildrenController.h"
#include "app/family/LetterPad.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "scenes/ParentKit.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

using namespace parentkit;

// The drawing order both large panels start from: their contents sit at L + 2, and what lies on
// top of those, such as a key's letter, at L + 3.
constexpr int L = kSettingsLayer;
// The controller lays the entries out in a centred row (its slotStep and slotY).
Vec3 slotAt(size_t i) {
    // Index 2.5 falls on x = 0, so slot 0 is at -6.375 and slot 5 at 6.375.
    return {(static_cast<float>(i) - 2.5f) * 2.55f, 1.2f, 0};
}

void childList(Scene& s, SceneObject& holder, ChildrenController& cc) {
    SceneObject& p = panel(s, "ChildrenPanel", holder, 16.4f, 9.6f, L);
    cc.listPanel = &p;
    text(s, "Title", tr("Children"), {-6.55f, 4.22f, 0}, 52, kInk, L + 2, &p);
    closeButton(s, "CloseChildren", p, {7.45f, 4.22f, 0}, L)
        .get<Button>()
        ->bind<&ChildrenController::closeTapped>(cc);
    text(s, "Hint",
         tr("Each child has a sticker book and progress of their own. Tap a picture to change it."),
         {0, 3.05f, 0}, 34, kSoftInk, L + 2, &p)
        .maxWidth = 14.6f;
    // An entry is made for every child the family may have, with the first picture and an empty
    // name to start with. No entries are created later for a new child; the controller works with
    // these through `cc.slots`.
    for (size_t i = 0; i < Children::kMost; ++i) {
        SceneObject& entry = kit::picture(s, {.name = "ChildEntry" + std::to_string(i),
                                              .sprite = Children::picturePath(Children::kPictures[0]),
                                              .at = slotAt(i),
                                              .height = 2.2f,
                                              .order = L + 2,
                                              .parent = &p});
        entry.add<Button>().bind<&ChildrenController::editTapped>(cc, static_cast<int>(i));
        // Pushed in loop order, so the index bound to the button above is also the entry's index
        // in `cc.slots`. The name is the entry's child object and moves with it.
        cc.slots.push_back({&entry, &text(s, "Name", "", {0, -1.5f, 0}, 32, kInk, L + 2, &entry)});
    }
    // Slot 1 is the place beside a single child, and only a starting position, since the
    // controller lays the row out.
    SceneObject& add = kit::picture(s, {.name = "AddChildButton",
                                        .sprite = "sprites/children/add",
                                        .at = slotAt(1),
                                        .height = 2.2f,
                                        .order = L + 2,
                                        .parent = &p});
    add.add<Button>().bind<&ChildrenController::addTapped>(cc);
    cc.addButton = &add;
    text(s, "Caption", tr("Add a child"), {0, -1.5f, 0}, 32, kSoftInk, L + 2, &add);
    // What removing means, said before anyone does it.
    text(s, "Rule",
         tr("The first child keeps the sticker book and progress this game began with, so the first child "
            "cannot be removed. Removing any other child deletes their stickers and progress from this "
            "device."),
         {0, -2.9f, 0}, 30, kSoftInk, L + 2, &p)
        .maxWidth = 14.6f;
}

// QWERTY rows of capitals, a space and a delete key: a finger types a name with no keyboard.
void letterKeys(Scene& s, SceneObject& p, InputField& input) {
    SceneObject& keys = s.create("LetterPad", &p);
    auto& pad = keys.add<LetterPad>();
    // The pad keeps a pointer to the field, so the keys and a real keyboard edit one text.
    pad.field = &input;
    constexpr float kKey = 1.0f, kStep = 1.1f, kCentre = -1.7f, kRow0 = -0.55f;
    // Makes a key whose button does nothing yet; the caller binds it to `press` or `erase`.
    const auto key = [&](const std::string& name, float x, float y, float width) -> SceneObject& {
        SceneObject& k = kit::picture(s, {.name = name,
                                          .sprite = "sprites/parent/key",
                                          .at = {x, y, 0},
                                          .height = kKey,
                                          .order = L + 2,
                                          .parent = &keys,
                                          .width = width});
        k.add<Button>();
        return k;
    };
    const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    for (int r = 0; r < 3; ++r) {
        const std::string row = rows[r];
        const float y = kRow0 - kStep * static_cast<float>(r);
        for (size_t i = 0; i < row.size(); ++i) {
            const std::string letter(1, row[i]);
            // Centres each row on kCentre whatever its length. The ten keys of the top row run
            // from -1.7 - 4.5 * 1.1 = -6.65 to 3.25, the seven of the bottom row from -5.0 to 1.6.
            const float x =
                kCentre + (static_cast<float>(i) - static_cast<float>(row.size() - 1) / 2) * kStep;
            SceneObject& k = key("Key" + letter, x, y, kKey);
            k.get<Button>()->bind<&LetterPad::press>(pad, letter);
            text(s, "Letter", letter, {0, 0.03f, 0}, 48, kInk, L + 3, &k);
        }
    }
    const float y3 = kRow0 - kStep * 3;
    // The fourth row, at y = -3.85. The space key covers x from -4.9 to 0.4 and the hyphen from
    // 0.55 to 1.55, so a change to one width or centre has to keep that 0.15 gap.
    SceneObject& space = key("KeySpace", kCentre - 0.55f, y3, 5.3f);
    space.get<Button>()->bind<&LetterPad::press>(pad, std::string(" "));
    SceneObject& hyphen = key("KeyHyphen", kCentre + 2.75f, y3, kKey);
    hyphen.get<Button>()->bind<&LetterPad::press>(pad, std::string("-"));
    text(s, "Letter", "-", {0, 0.03f, 0}, 48, kInk, L + 3, &hyphen);
    // Shares the row of Z to M: M ends at x = 2.1 and this key covers 2.3 to 3.8.
    SceneObject& erase = key("KeyDelete", kCentre + 4.75f, kRow0 - kStep * 2, 1.5f);
    erase.get<Button>()->bind<&LetterPad::erase>(pad);
    kit::picture(s, {.name = "Icon",
                     .sprite = "sprites/parent/delete",
                     .height = 0.6f,
                     .order = L + 3,
                     .parent = &erase});
}

void removeQuestion(Scene& s, SceneObject& p, ChildrenController& cc) {
    // Ten above the panels' base, so the question is drawn over the editor's contents, which reach
    // L + 3.
    constexpr int C = L + 10;
    SceneObject& c = panel(s, "RemoveConfirm", p, 8.4f, 5.4f, C);
    cc.removeConfirm = &c;
    // Empty here; the controller holds the label to fill it in. The width limit leaves room for a
    // longer title within the 8.4 wide panel.
    cc.removeTitle = &text(s, "Title", "", {0, 2.36f, 0}, 40, kInk, C + 2, &c);
    cc.removeTitle->maxWidth = 7.4f;
    text(s, "Body",
         tr("Their sticker book and progress are deleted from this device. This cannot be undone."),
         {0, 0.7f, 0}, 32, kSoftInk, C + 2, &c)
        .maxWidth = 7.2f;
    iconButton(s, "RemoveCancelButton", c, {-1.95f, -1.45f, 0}, 3.5f, "", tr("Keep"), C)
        .get<Button>()
        ->bind<&ChildrenController::removeCancelled>(cc);
    iconButton(s, "RemoveConfirmButton", c, {1.95f, -1.45f, 0}, 3.5f, "", tr("Remove"), C, true)
        .get<Button>()
        ->bind<&ChildrenController::removeConfirmed>(cc);
}

// One panel serves both adding and changing a child, which is why the controller keeps the title
// and the remove button: they are what differs between the two.
void editor(Scene& s, SceneObject& holder, ChildrenController& cc) {
    SceneObject& p = panel(s, "ChildEditor", holder, 16.4f, 9.6f, L);
    cc.editPanel = &p;
    cc.editTitle = &text(s, "Title", tr("Add a child"), {-5.6f, 4.22f, 0}, 52, kInk, L + 2, &p);
    closeButton(s, "CancelChildButton", p, {7.45f, 4.22f, 0}, L)
        .get<Button>()
        ->bind<&ChildrenController::cancelTapped>(cc);

    constexpr float kPickY = 2.45f, kPick = 1.75f;
    // The ring is 2.1 high around pictures of 1.75 and one layer above them. Its x = 0 lies
    // between two pictures, so it marks none until the controller moves it.
    cc.pickMark = &kit::picture(s, {.name = "PickMark",
                                    .sprite = "sprites/children/ring",
                                    .at = {0, kPickY, 0},
                                    .height = kPick + 0.35f,
                                    .order = L + 3,
                                    .parent = &p});
    // The row is centred for six pictures, from x = -5.75 to 5.75; another number would need a
    // different middle than 2.5. The index given to `pickPicture` counts through `kPictures`,
    // `cc.picks` and `cc.pictures` alike, so the three must keep the same order.
    for (size_t i = 0; i < Children::kPictures.size(); ++i) {
        SceneObject& pick = kit::picture(s, {.name = "PickPicture" + std::to_string(i),
                                             .sprite = Children::picturePath(Children::kPictures[i]),
                                             .at = {(static_cast<float>(i) - 2.5f) * 2.3f, kPickY, 0},
                                             .height = kPick,
                                             .order = L + 2,
                                             .parent = &p});
        pick.add<Button>().bind<&ChildrenController::pickPicture>(cc, static_cast<int>(i));
        cc.picks.push_back(&pick);
    }

    SceneObject& field = kit::picture(s, {.name = "ChildNameInput",
                                          .sprite = "sprites/parent/field",
                                          .at = {-1.7f, 0.75f, 0},
                                          .height = 1.1f,
                                          .order = L + 2,
                                          .parent = &p,
                                          .width = 10.8f});
    auto& input = field.add<InputField>();
    input.placeholder = tr("Name (may stay empty)");
    input.fontSize = 48;
    input.order = L + 3;
    input.maxLength = Children::kNameLength;
    input.textColor = kInk;
    cc.nameInput = &input;
    // Submitting from the keyboard takes the same path as the Done button. The text passed in is
    // ignored, as the controller has the field itself.
    input.onSubmit = [&cc](const std::string&) { cc.saveTapped(); };
    letterKeys(s, p, input);

    iconButton(s, "SaveChildButton", p, {5.9f, 0.75f, 0}, 3.6f, "", tr("Done"), L, true)
        .get<Button>()
        ->bind<&ChildrenController::saveTapped>(cc);
    cc.removeButton =
        &iconButton(s, "RemoveChildButton", p, {5.9f, -2.75f, 0}, 3.6f, "trash", tr("Remove"), L);
    cc.removeButton->get<Button>()->bind<&ChildrenController::removeTapped>(cc);
    removeQuestion(s, p, cc);
}

}  // namespace

ChildrenController& buildChildrenPanel(Scene& s, SceneObject& area, SceneObject& settingsPanel,
                                       SceneObject* childButton) {
    // On an object that stays active, so it hears the gate's answer while the panels are hidden.
    SceneObject& holder = s.create("Children", &area);
    auto& cc = holder.add<ChildrenController>();
    // Both are kept as pointers, and `childButton` may be null, so the controller must check it
    // before use.
    cc.settingsPanel = &settingsPanel;
    cc.childButton = childButton;
    for (const char* picture : Children::kPictures)
        cc.pictures.push_back(kit::sprite(s.engine(), Children::picturePath(picture)));
    // This button belongs to the settings panel and shows with it, while the panels it leads to
    // hang under the holder.
    iconButton(s, "ChildrenButton", settingsPanel, {4.0f, -3.3f, 0}, 3.7f, "children", tr("Children"), L)
        .get<Button>()
        ->bind<&ChildrenController::openTapped>(cc);
    childList(s, holder, cc);
    editor(s, holder, cc);
    return cc;
}

}  // namespace tl
