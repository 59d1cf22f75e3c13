/*
 * Drains the input queue once a frame and hands each event to components. A press looks for an
 * object that wants the pointer and remembers it in pressed_; moves and the release then go to
 * that object wherever the pointer is. Other kinds go to the component in textFocus_. Both are
 * weak references, so a target destroyed between events reads as null.
 */
#include "engine/core/InputRouter.h"

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Drawable.h"
#include "engine/core/SceneDirector.h"

namespace tl {

void InputRouter::setTextFocus(Component* c) {
    textFocus_ = c ? WeakRef<Component>(c) : WeakRef<Component>();
}

void InputRouter::forget(const Component* c) {
    if (textFocus_.get() == c) textFocus_.reset();
}

SceneObject* InputRouter::pointerTarget(const Vec3& world) const {
    const auto list = scenes_.drawables();
    // Walked from the back, so the last drawable wins. A hit on an object with no enabled
    // component that wants the pointer falls through to the next one.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const auto rect = it->first->worldRect();
        if (!rect || !rect->contains(world)) continue;
        SceneObject& o = it->second->object();
        for (auto& c : o.components())
            if (c->isEnabled() && c->wantsPointer()) return &o;
    }
    return nullptr;
}

namespace {
// Looks at this object's own enabled drawables; anything drawn over it is not considered.
bool overObject(SceneObject& o, const Vec3& world) {
    for (auto& c : o.components()) {
        if (!c->isEnabled()) continue;
        if (auto* d = dynamic_cast<Drawable*>(c.get()))
            if (auto r = d->worldRect(); r && r->contains(world)) return true;
    }
    return false;
}
void sendPointer(SceneObject& o, InputEvent::Kind kind, const PointerEvent& pe) {
    // A handler may destroy or add components, so this walks a weak snapshot: lost ones are
    // skipped, and new ones miss this event.
    std::vector<WeakRef<Component>> targets;
    for (auto& c : o.components()) targets.emplace_back(c.get());
    for (auto& w : targets) {
        Component* c = w.get();
        if (!c || !c->isEnabled()) continue;
        switch (kind) {
            case InputEvent::Kind::PointerDown:
                c->onPointerDown(pe);
                break;
            case InputEvent::Kind::PointerMove:
                c->onPointerDrag(pe);
                break;
            case InputEvent::Kind::PointerUp:
                c->onPointerUp(pe);
                break;
            default:
                break;
        }
    }
}
}  // namespace

void InputRouter::dispatchPointer(const InputEvent& e) {
    PointerEvent pe{e.world, false};
    switch (e.kind) {
        case InputEvent::Kind::PointerDown: {
            SceneObject* target = pointerTarget(e.world);
            // A press on nothing clears the old target, so its moves and release reach nobody.
            pressed_ = target ? WeakRef<SceneObject>(target) : WeakRef<SceneObject>();
            if (target) sendPointer(*target, e.kind, pe);
            break;
        }
        case InputEvent::Kind::PointerMove:
            if (SceneObject* o = pressed_.get(); o && !o->markedForDestroy()) sendPointer(*o, e.kind, pe);
            break;
        case InputEvent::Kind::PointerUp:
            if (SceneObject* o = pressed_.get(); o && !o->markedForDestroy()) {
                // False when the pointer was dragged off before the release or the object has
                // become inactive; the release is sent either way.
                pe.overPressed = o->activeInHierarchy() && overObject(*o, e.world);
                sendPointer(*o, e.kind, pe);
            }
            pressed_.reset();
            break;
        default:
            break;
    }
}

void InputRouter::route() {
    // Events pushed by a handler are still handled in this frame, as the loop runs until the queue
    // is empty.
    while (!queue_.empty()) {
        InputEvent e = std::move(queue_.front());
        queue_.pop_front();
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
            case InputEvent::Kind::PointerMove:
            case InputEvent::Kind::PointerUp:
                dispatchPointer(e);
                break;
            default:
                if (Component* c = textFocus_.get(); c && c->isEnabled()) c->onTextInput(e);
                break;
        }
    }
}

}  // namespace tl
