// A one-line text box that takes the text focus when pressed.

#pragma once

#include <SDL2/SDL_pixels.h>

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Drawable.h"
#include "engine/render/TextSprite.h"

namespace tl {

// A one-line text box. A press takes the text focus; typing then goes here. The box is the
// object's SpriteRenderer when it has one, otherwise a rounded rectangle of width × height.
class InputField : public ComponentOf<InputField>, public Drawable {
  public:
    std::string placeholder;
    size_t maxLength = 0;  // in characters; 0 = no limit
    int fontSize = 56;
    int order = 0;
    float width = 6.0f;  // world units, when there is no background sprite
    float height = 1.2f;
    SDL_Color textColor{40, 40, 60, 255};
    SDL_Color placeholderColor{150, 150, 165, 255};
    SDL_Color boxColor{255, 255, 255, 235};
    std::function<void(const std::string&)> onSubmit;
    std::function<void(const std::string&)> onChange;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    bool focused() const;

    bool wantsPointer() const override { return true; }
    void onPointerDown(const PointerEvent& e) override;
    void onTextInput(const InputEvent& e) override;
    // A key of an on-screen pad: the field takes the focus, as a tap on it would, and the key.
    void typeKey(const InputEvent& e);
    void onDisable() override;
    int drawOrder() const override { return order; }
    std::optional<WorldRect> worldRect() const override;
    void draw(RenderContext& ctx) override;
    void describe(nlohmann::json& j) const override { j["text"] = text_; }

  private:
    void changed();

    std::string text_;
    TextSprite rendered_;
};

}  // namespace tl
