#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Vec3.h"
#include "engine/base/WeakRef.h"
#include "engine/bus/Handler.h"
#include "engine/core/Routine.h"

namespace tl {

class Engine;
class SceneObject;
class CloneMap;
struct InputEvent;

struct PointerEvent {
    Vec3 world;                // pointer position in world units
    bool overPressed = false;  // on release: still over the object that took the press
};

// Behaviour attached to a scene object. All hooks are optional; the engine calls them at the
// fixed points of the frame loop (see docs/architecture.md).
class Component {
  public:
    Component() : life_(makeLifeToken()) {}
    virtual ~Component() = default;

    SceneObject& object() const { return *object_; }
    Engine& engine() const { return *engine_; }
    const LifeToken& lifeToken() const { return life_; }

    // The component's own enabled flag; it is live when that flag is set and its object is
    // active in the hierarchy.
    void setEnabled(bool enabled);
    bool isEnabled() const { return live_; }

    void startRoutine(Routine routine);
    void stopAllRoutines();

    // Hooks.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onQuit() {}
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    // Typing, for the component that holds the text focus.
    virtual void onTextInput(const InputEvent&) {}

    // Whether the pointer router may pick this component's object for a press.
    virtual bool wantsPointer() const { return false; }
    // Extra fields for the runner's dump (sprite, text, interactable, anim, clip, playing).
    virtual void describe(nlohmann::json&) const {}
    // Copies of a template that this component draws itself, without a scene object each (a book
    // of thousands of stickers): the dump lists each as the template's copy at `position`, with
    // `detail`'s fields over the template's own.
    using CopyVisit =
        std::function<void(const SceneObject& templ, const Vec3& position, const nlohmann::json& detail)>;
    virtual void describeCopies(const CopyVisit&) const {}

    virtual std::unique_ptr<Component> clone() const = 0;
    // Called on a fresh clone to point links into the template's tree at the copy's tree.
    virtual void remap(const CloneMap&) {}

  protected:
    // Copies keep the field values but none of the life state.
    Component(const Component& o) : life_(makeLifeToken()), enabledSelf_(o.enabledSelf_) {}
    Component& operator=(const Component&) = delete;

    // Subscribes a handler of this component to a message type and keeps it for the component's
    // life: dropped whenever the component is disabled, made again (before onEnable) whenever it is
    // enabled, ended with it. Called from the hook at which the component starts hearing (onCreate,
    // onStart or onEnable); calling it again for a kept subscription does nothing.
    void subscribe(const std::string& type, Handler handler);
    template <auto Fn>
    void subscribe(const std::string& type) {
        using C = typename detail::MemberOf<decltype(Fn)>::type;
        subscribe(type, Handler::of<Fn>(static_cast<C*>(this)));
    }

  private:
    friend class SceneObject;
    friend class Engine;
    friend class Scene;

    void create();
    void enable();
    void disable();
    void hear(bool on);

    struct Subscription {
        std::string type;
        Handler handler;
        bool on;
    };

    SceneObject* object_ = nullptr;
    Engine* engine_ = nullptr;
    LifeToken life_;
    bool enabledSelf_ = true;
    bool created_ = false;
    bool live_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    size_t slot_ = 0;  // index in the engine's creation-order list
    std::vector<Subscription> subscriptions_;
};

// Implements clone() for a concrete component: class Foo : public ComponentOf<Foo> { ... };
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace tl
