// A button: a press and a release over its object run its bindings.

#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

// A press shrinks the object's sprite and remembers its old scale, and a release, or the button
// being disabled, puts that scale back. A click counts only when the release is over the pressed
// object and the button is still enabled and interactable. The bindings then run in the order they
// were added, skipping targets that are gone, and onClick runs last.
void Button::click() {
    // Copied first: a binding may destroy this button's object or rebind it.
    const std::vector<Binding> bindings = bindings_;
    const std::function<void()> handler = onClick;
    for (const Binding& b : bindings)
        if (Component* target = b.target.get()) b.call(*target);
    if (handler) handler();
}

bool Button::wantsPointer() const {
    if (!interactable) return false;
    const SpriteRenderer* sr = object().get<SpriteRenderer>();
    return !sr || (sr->sprite && sr->color.a > 0);
}

void Button::onPointerDown(const PointerEvent&) {
    if (!wantsPointer()) return;
    pressed_ = true;
    if (auto* sr = object().get<SpriteRenderer>()) {
        shrunk_ = WeakRef<SpriteRenderer>(sr);
        restoreScale_ = sr->pose.scale;
        sr->pose.scale = restoreScale_ * kPressedScale;
    }
}

void Button::onPointerUp(const PointerEvent& e) {
    const bool clicked = pressed_ && e.overPressed && interactable && isEnabled();
    // Comes after the test above, which needs pressed_, and before click(), since a binding may
    // destroy this button.
    release();
    if (clicked) click();
}

void Button::release() {
    pressed_ = false;
    if (SpriteRenderer* sr = shrunk_.get()) sr->pose.scale = restoreScale_;
    shrunk_.reset();
}

void Button::describe(nlohmann::json& j) const {
    j["interactable"] = isEnabled() && interactable;
}

void Button::remap(const CloneMap& map) {
    for (Binding& b : bindings_)
        if (Component* c = b.target.get()) b.target = WeakRef<Component>(map.map(c));
}

}  // namespace tl
