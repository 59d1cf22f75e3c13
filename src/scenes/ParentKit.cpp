/*
 * Supplies the shared pieces of the grown-ups' panels: plain text, a dimmed card, a close button
 * and a pill button. Each piece is returned by reference so that the caller can adjust it, and the
 * buttons come without an action, which the caller binds. Draw order follows one scheme, counted
 * from the panel's layer: shade at +0, card at +1, pills at +2, their icons and captions and the
 * close button at +3.
 */
#include "scenes/ParentKit.h"

#include "engine/ui/Button.h"
#include "scenes/SceneKit.h"

namespace tl::parentkit {

namespace {

// Takes every press that lands on it, so nothing under an open panel can be tapped.
class TapBlocker : public ComponentOf<TapBlocker> {
  public:
    // It has no handler of its own: wanting the pointer is enough to keep a press from going
    // further.
    bool wantsPointer() const override { return true; }
};

}  // namespace

TextLabel& text(Scene& s, const std::string& name, const std::string& words, const Vec3& at, int size,
                SDL_Color color, int order, SceneObject* parent) {
    TextLabel& l = kit::label(s, name, words, at, size, color, order, parent);
    l.shadow = false;
    return l;
}

TextLabel& keepBetween(TextLabel& label, float left, float right) {
    // A label without a drawn rectangle has nothing to measure and is left where it is.
    const auto drawn = label.worldRect();
    if (!drawn) return label;
    // With a left limit of -5.9, a text drawn from -6.4 is moved by 0.5. Only the position
    // changes, not the size, so a text wider than the whole range cannot be made to fit.
    const float shift = drawn->left < left     ? left - drawn->left
                        : drawn->right > right ? right - drawn->right
                                               : 0;
    if (shift != 0) {
        // The shift is measured in world units but added to the local position, which agrees as
        // long as the parents are neither scaled nor turned.
        const Vec3 at = label.object().localPosition();
        label.object().setLocalPosition({at.x + shift, at.y, at.z});
    }
    return label;
}

// A dimmed backdrop and a card: the body of every panel.
SceneObject& panel(Scene& s, const std::string& name, SceneObject& parent, float width, float height,
                   int layer) {
    // The panel's object is an empty root at its parent's origin, so positions on a card count
    // from the card's centre.
    SceneObject& p = s.create(name, &parent);
    SceneObject& shade = kit::picture(s, {.name = "Shade",
                                          .sprite = "sprites/parent/shade",
                                          .height = 12.0f,
                                          .order = layer,
                                          .parent = &p,
                                          .width = 22.0f});
    shade.get<Image>()->color = SDL_Color{20, 24, 40, 150};
    // Goes on the shade, which at 22 by 12 reaches far past the card, so presses beside the card
    // are taken as well.
    shade.add<TapBlocker>();
    kit::picture(s, {.name = "Card",
                     .sprite = "sprites/parent/panel",
                     .height = height,
                     .order = layer + 1,
                     .parent = &p,
                     .width = width});
    return p;
}

SceneObject& closeButton(Scene& s, const std::string& name, SceneObject& parent, const Vec3& at, int layer) {
    SceneObject& b = kit::picture(s, {.name = name,
                                      .sprite = "sprites/parent/close",
                                      .at = at,
                                      .height = 0.8f,
                                      .order = layer + 3,
                                      .parent = &parent});
    b.add<Button>();
    return b;
}

// A pill with an icon on its left and a short caption.
SceneObject& iconButton(Scene& s, const std::string& name, SceneObject& parent, const Vec3& at, float width,
                        const std::string& icon, const std::string& caption, int layer, bool primary) {
    constexpr float kHeight = 1.1f;
    SceneObject& b =
        kit::picture(s, {.name = name,
                         .sprite = primary ? "sprites/parent/button-primary" : "sprites/parent/button",
                         .at = at,
                         .height = kHeight,
                         .order = layer + 2,
                         .parent = &parent,
                         .width = width});
    b.add<Button>();
    const float left = -width / 2;
    if (!icon.empty())
        kit::picture(s, {.name = "Icon",
                         .sprite = "sprites/parent/" + icon,
                         .at = {left + 0.65f, 0, 0},
                         .height = 0.68f,
                         .order = layer + 3,
                         .parent = &b});
    // Centres the caption in the room right of the icon: at width 5.5 that runs from -1.55 to
    // 2.75, so the centre is 0.6. Callers find the label by the name "Caption" to narrow it, so
    // that name must stay.
    const float textX = icon.empty() ? 0.0f : (left + 1.2f + width / 2) / 2;
    // A caption longer in another language is drawn smaller rather than past the pill's ends.
    text(s, "Caption", caption, {textX, 0.02f, 0}, 40, primary ? kOnPrimary : kInk, layer + 3, &b).fitWidth =
        icon.empty() ? width - 0.6f : width - 1.6f;
    return b;
}

}  // namespace tl::parentkit
