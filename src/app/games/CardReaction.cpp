#include "app/games/CardReaction.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

namespace {
Uint8 scaled(Uint8 channel, float by) {
    return static_cast<Uint8>(std::clamp(static_cast<float>(channel) * by, 0.0f, 255.0f));
}
}  // namespace

void CardReaction::react() {
    Tweener& tw = engine().tweener();
    if (reacting()) {
        // Tapped again mid-shake: start over from where it stands at rest, not from a swing.
        tw.kill(object());
        object().setPosition(home_);
    } else {
        home_ = object().position();
        tinted_.clear();
        const auto keep = [this](SceneObject& o) {
            if (auto* r = o.get<SpriteRenderer>()) tinted_.push_back({WeakRef<SpriteRenderer>(r), r->color});
        };
        keep(object());
        for (const auto& child : object().children()) keep(*child);
    }
    left_ = seconds;
    tw.shake(object(), seconds, {strength, 0, 0}, vibrato, 0.0f);
    tint(dimTo);
}

void CardReaction::onFrame() {
    if (!reacting()) return;
    left_ -= engine().deltaTime();
    if (left_ <= 0.0f) {
        settle();
        return;
    }
    // Dark at once, back to full brightness as the shake dies out.
    const float t = 1.0f - left_ / seconds;
    tint(dimTo + (1.0f - dimTo) * t * t);
}

void CardReaction::onDisable() {
    // Hidden mid-reaction (a right answer elsewhere): it comes back as it was.
    if (reacting()) settle();
}

void CardReaction::tint(float brightness) {
    for (const Tinted& t : tinted_)
        if (SpriteRenderer* r = t.renderer.get())
            r->color = {scaled(t.color.r, brightness), scaled(t.color.g, brightness),
                        scaled(t.color.b, brightness), t.color.a};
}

void CardReaction::settle() {
    left_ = 0.0f;
    tint(1.0f);
}

}  // namespace tl
