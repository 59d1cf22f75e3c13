#pragma once

#include <deque>
#include <string>

#include "engine/base/Vec3.h"
#include "engine/base/WeakRef.h"

namespace tl {

class Component;
class SceneDirector;
class SceneObject;

struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Text, Backspace, Enter } kind;
    Vec3 world;        // pointer events
    std::string text;  // Text
};

// Queues input until the frame's input step, then sends it on: a press to the topmost object
// under it that wants the pointer (which keeps the pointer until the release), keys and text to
// the focused component. Owned and stepped by `Engine`.
class InputRouter {
  public:
    explicit InputRouter(const SceneDirector& scenes) : scenes_(scenes) {}

    // Consumed by the next frame.
    void push(InputEvent e) { queue_.push_back(std::move(e)); }
    void setTextFocus(Component* c);
    Component* textFocus() const { return textFocus_.get(); }

  private:
    friend class Engine;

    // Frame step 2.
    void route();
    void dispatchPointer(const InputEvent& e);
    SceneObject* pointerTarget(const Vec3& world) const;
    // A component going away loses the focus.
    void forget(const Component* c);

    const SceneDirector& scenes_;
    std::deque<InputEvent> queue_;
    WeakRef<SceneObject> pressed_;
    WeakRef<Component> textFocus_;
};

}  // namespace tl
