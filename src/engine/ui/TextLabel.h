// Text in the literacy font, centred on its object.

#pragma once

#include <SDL2/SDL_pixels.h>

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Drawable.h"
#include "engine/render/TextSprite.h"

namespace tl {

// Text in the literacy font, centred on its object. Rasterised only when the text, size or wrap
// width changes; the colour is a tint, so changing it costs nothing.
class TextLabel : public ComponentOf<TextLabel>, public Drawable {
  public:
    int fontSize = 64;  // reference pixels
    SDL_Color color{255, 255, 255, 255};
    int order = 0;
    float maxWidth = 0.0f;  // world units; 0 keeps one line
    // World units: a line wider than this is drawn at the largest smaller size that fits, so a
    // longer word in another language stays inside its button or box. 0: any width.
    float fitWidth = 0.0f;
    // A soft darker copy behind the text keeps it legible on bright backgrounds.
    bool shadow = true;
    SDL_Color shadowColor{40, 40, 70, 140};

    TextLabel() = default;
    explicit TextLabel(std::string text, int size = 64) : fontSize(size), text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // The size the text is drawn at: fontSize, or smaller to fit fitWidth.
    int drawnSize() const;
    // How many times this label's text was rasterised.
    int renders() const { return rendered_.renders(); }

    int drawOrder() const override { return order; }
    std::optional<WorldRect> worldRect() const override;
    void draw(RenderContext& ctx) override;
    void describe(nlohmann::json& j) const override {
        j["text"] = text_;
        j["fontSize"] = fontSize;
    }

  private:
    const SpriteRef& current() const;

    std::string text_;
    mutable TextSprite rendered_;
    // The size found for this text, size and width, so it is searched once.
    struct Fitted {
        std::string text;
        int size = 0;
        float width = 0;
        int drawn = 0;
    };
    mutable Fitted fitted_;
};

}  // namespace tl
