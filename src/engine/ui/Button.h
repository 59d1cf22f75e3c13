// A button: a press and a release over its object run its bindings.

#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/WeakRef.h"
#include "engine/core/Component.h"

namespace tl {

class SpriteRenderer;

// Makes its object clickable: a press and a release over the same object, while enabled and
// interactable, runs the bindings. The hit area is the object's drawn rectangle; a button whose
// picture is empty or fully transparent cannot be pressed.
class Button : public ComponentOf<Button> {
  public:
    bool interactable = true;
    // Ad-hoc handler, run after the bindings.
    std::function<void()> onClick;

    Button() = default;
    Button(const Button& o)
        : ComponentOf<Button>(o), interactable(o.interactable), onClick(o.onClick), bindings_(o.bindings_) {}

    // Scene data: button.bind<&ChoiceBoard::checkIfcorrect>(game, 2). The target is held weakly, so a
    // destroyed target is skipped.
    template <auto Fn, class T>
    void bind(T& target, int arg) {
        add(target, [arg](Component& c) { (static_cast<T&>(c).*Fn)(arg); });
    }
    template <auto Fn, class T>
    void bind(T& target, std::string arg) {
        add(target, [arg = std::move(arg)](Component& c) { (static_cast<T&>(c).*Fn)(arg); });
    }
    template <auto Fn, class T>
    void bind(T& target) {
        add(target, [](Component& c) { (static_cast<T&>(c).*Fn)(); });
    }

    // Runs the bindings and onClick as a completed click does.
    void click();
    bool pressed() const { return pressed_; }

    // Only while its picture shows: a slot with no picture, or one faded out, takes no tap.
    bool wantsPointer() const override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDisable() override { release(); }
    void describe(nlohmann::json& j) const override;
    void remap(const CloneMap& map) override;

    static constexpr float kPressedScale = 0.92f;

  private:
    struct Binding {
        WeakRef<Component> target;
        std::function<void(Component&)> call;
    };
    template <class T>
    void add(T& target, std::function<void(Component&)> call) {
        static_assert(std::is_base_of_v<Component, T>, "bind to a component");
        bindings_.push_back({WeakRef<Component>(&target), std::move(call)});
    }
    void release();

    std::vector<Binding> bindings_;
    bool pressed_ = false;
    WeakRef<SpriteRenderer> shrunk_;
    float restoreScale_ = 1.0f;
};

}  // namespace tl
