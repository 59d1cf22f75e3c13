// A one-line text box that takes the text focus when pressed.

#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

namespace {

// Holds a line of UTF-8 text, edits it by whole code points and draws it with a blinking caret.
// Key events reach onTextInput(), directly or through typeKey(), which takes the focus first;
// edits there change text_ and report it through onChange. The focus is kept by the engine's
// input, so focused() asks there instead of storing a flag.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts the bytes that start a code point: "é" is C3 A9, and A9 & C0 is 80, so it counts once.
size_t codePoints(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !continuation(c); }));
}

// The longest prefix of s with at most n code points.
std::string firstCodePoints(const std::string& s, size_t n) {
    // The cut falls where code point n + 1 starts, so no character is split; n = 0 cuts at byte 0
    // and gives an empty string.
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (!continuation(s[i]) && count++ == n) return s.substr(0, i);
    return s;
}

void popCodePoint(std::string& s) {
    while (!s.empty() && continuation(s.back())) s.pop_back();
    if (!s.empty()) s.pop_back();
}

constexpr float kPadding = 0.25f;  // world units between the box edge and the text
// Kept free after the text: the caret's right edge lies 0.06 beyond it.
constexpr float kCaretRoom = 0.1f;
constexpr double kBlinkPeriod = 1.0;

}  // namespace

// Does not call onChange, which reports only edits made through onTextInput().
void InputField::setText(std::string text) {
    text_ = maxLength > 0 ? firstCodePoints(text, maxLength) : std::move(text);
}

bool InputField::focused() const {
    return engine().input().textFocus() == this;
}

void InputField::changed() {
    if (onChange) onChange(text_);
}

void InputField::onPointerDown(const PointerEvent&) {
    engine().input().setTextFocus(this);
}

void InputField::typeKey(const InputEvent& e) {
    engine().input().setTextFocus(this);
    onTextInput(e);
}

void InputField::onDisable() {
    // Another field may hold the focus by now, and it must keep it.
    if (focused()) engine().input().setTextFocus(nullptr);
}

void InputField::onTextInput(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Text: {
            // The min keeps the unsigned subtraction from wrapping when text_ is already over the
            // limit: 5 - min(5, 7) is 0. Without a limit the byte count serves, as it is never
            // below the number of code points.
            const size_t room =
                maxLength > 0 ? maxLength - std::min(maxLength, codePoints(text_)) : e.text.size();
            const std::string add = firstCodePoints(e.text, room);
            if (add.empty()) return;
            text_ += add;
            changed();
            break;
        }
        case InputEvent::Kind::Backspace:
            if (text_.empty()) return;
            popCodePoint(text_);
            changed();
            break;
        case InputEvent::Kind::Enter:
            if (onSubmit) onSubmit(text_);
            break;
        default:
            break;
    }
}

std::optional<WorldRect> InputField::worldRect() const {
    if (const auto* bg = object().get<SpriteRenderer>(); bg && bg->isEnabled())
        if (auto r = bg->worldRect()) return r;
    // Without a usable background the box comes from width and height; fabs keeps it valid under a
    // mirrored, negative scale.
    const Vec3 scale = object().worldScale();
    const float hw = std::fabs(width * scale.x) / 2, hh = std::fabs(height * scale.y) / 2;
    if (hw <= 0 || hh <= 0) return std::nullopt;
    const Vec3 c = object().position();
    return WorldRect{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

void InputField::draw(RenderContext& ctx) {
    const auto box = worldRect();
    if (!box) return;
    const auto* bg = object().get<SpriteRenderer>();
    if (!bg || !bg->isEnabled() || !bg->sprite)
        ctx.fillRoundedRect(*box, std::min(0.3f, box->height() / 2), boxColor);

    const bool showPlaceholder = text_.empty();
    const SpriteRef& s =
        rendered_.update(ctx.sprites().fonts(), showPlaceholder ? placeholder : text_, fontSize);
    const float left = box->left + kPadding;
    const float room = std::max(0.0f, box->width() - 2 * kPadding - kCaretRoom);
    float textRight = left;
    if (s) {
        // Left-aligned; once the text is wider than the box, its end stays in view.
        const float w = std::min(s->width / kPixelsPerUnit, room);
        const float h = s->height / kPixelsPerUnit;
        const float cy = box->center().y;
        // Pixels cut off at the left. If a unit were 100 pixels, a 700-pixel text in a room of 5
        // units would give w = 5 and hiddenPx = 200, showing pixels 200 to 700. A placeholder
        // shows its start instead.
        const float hiddenPx = s->width - w * kPixelsPerUnit;
        const SDL_FRect part{showPlaceholder ? 0.0f : hiddenPx, 0.0f, w * kPixelsPerUnit,
                             static_cast<float>(s->height)};
        ctx.drawSpritePart(s, part, WorldRect{left, cy - h / 2, left + w, cy + h / 2},
                           showPlaceholder ? placeholderColor : textColor);
        if (!showPlaceholder) textRight = left + w;
    }
    // Lit for the first half of each period: time 3.2 leaves 0.2 and shows the caret, 3.7 leaves
    // 0.7 and hides it.
    if (focused() && std::fmod(ctx.time(), kBlinkPeriod) < kBlinkPeriod / 2) {
        const float caretH = fontSize / kPixelsPerUnit * 0.8f;
        const float cy = box->center().y;
        ctx.fillRect(WorldRect{textRight + 0.02f, cy - caretH / 2, textRight + 0.06f, cy + caretH / 2},
                     textColor);
    }
}

}  // namespace tl
