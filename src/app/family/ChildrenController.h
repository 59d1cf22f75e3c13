#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace tl {

class InputField;
class SceneObject;
class TextLabel;

// The grown-ups' list of the children who play: the settings panel's "Children" button asks the
// parent gate, and an accepted year opens the list. From there a grown-up adds a child (a picture
// and a name, which may stay empty), changes one, or removes one after a second question; the
// first child, whose book this device began with, stays. Sits on an object that stays active, so
// it hears the gate while its panels are hidden.
class ChildrenController : public ComponentOf<ChildrenController> {
  public:
    static constexpr const char* kGateKey = "CHILDREN";
    static constexpr const char* kGateWord = "children";

    // The list: one entry per possible child (picture with the name under it), and the add button.
    struct Slot {
        SceneObject* entry = nullptr;
        TextLabel* name = nullptr;
    };
    SceneObject* settingsPanel = nullptr;
    SceneObject* listPanel = nullptr;
    std::vector<Slot> slots;
    SceneObject* addButton = nullptr;
    float slotStep = 2.55f;  // the entries and the add button in one centred row
    float slotY = 1.2f;
    // The editor: the pictures to pick from (in the family's picture order) with the mark on the
    // picked one, the name field, and the remove button with its question.
    SceneObject* editPanel = nullptr;
    TextLabel* editTitle = nullptr;
    std::vector<SceneObject*> picks;
    SceneObject* pickMark = nullptr;
    InputField* nameInput = nullptr;
    SceneObject* removeButton = nullptr;
    SceneObject* removeConfirm = nullptr;
    TextLabel* removeTitle = nullptr;
    // The level screen's picture of the child playing, shown once there are two children.
    SceneObject* childButton = nullptr;
    SceneObject* gear = nullptr;      // the settings button, put away while the wide panels are open
    std::vector<SpriteRef> pictures;  // by the family's picture names, in their order

    void onEnable() override;
    void onStart() override;
    void OnParentGateReturn(const BusMessage& message);

    void openTapped();
    void closeTapped();
    void editTapped(int index);
    void addTapped();
    void pickPicture(int index);
    void saveTapped();
    void cancelTapped();
    void removeTapped();
    void removeConfirmed();
    void removeCancelled();

    // Shows the list as the family stands, and the level screen's child button.
    void refresh();
    // The one being edited (nothing while adding a child).
    std::optional<size_t> editing() const { return editing_; }

  private:
    void pop();
    void openEditor(std::optional<size_t> index);
    SpriteRef pictureOf(const std::string& name) const;

    std::optional<size_t> editing_;
    std::string picture_;
};

}  // namespace tl
