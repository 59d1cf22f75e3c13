#include "app/games/CardReaction.h"

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

void CardReaction::react() {
    Tweener& tw = engine().tweener();
    if (reacting()) {
        // Tapped again mid-shake: start over from where it stands at rest, not from a swing.
        tw.kill(object());
        object().setPosition(home_);
    } else {
        home_ = object().position();
        turned_.clear();
        const auto keep = [this](SceneObject& o) {
            if (auto* r = o.get<SpriteRenderer>())
                turned_.push_back({WeakRef<SpriteRenderer>(r), r->pose.angle});
        };
        keep(object());
        for (const auto& child : object().children()) keep(*child);
    }
    left_ = seconds;
    tw.shake(object(), seconds, {strength, 0, 0}, vibrato, 0.0f);
    turn(tilt());
}

float CardReaction::tilt() const {
    if (!reacting() || seconds <= 0.0f) return 0.0f;
    const float t = seconds - left_;
    const float fade = left_ / seconds;  // full at the tap, gone at the end
    return tiltDegrees * fade * std::sin(2.0f * std::numbers::pi_v<float> * rocksPerSecond * t + 0.5f);
}

void CardReaction::onFrame() {
    if (!reacting()) return;
    left_ -= engine().deltaTime();
    if (left_ <= 0.0f) {
        settle();
        return;
    }
    turn(tilt());
}

void CardReaction::onDisable() {
    // Hidden mid-reaction (a right answer elsewhere): it comes back as it was.
    if (reacting()) settle();
}

void CardReaction::turn(float degrees) {
    for (const Turned& t : turned_)
        if (SpriteRenderer* r = t.renderer.get()) r->pose.angle = t.angle + degrees;
}

void CardReaction::settle() {
    left_ = 0.0f;
    turn(0.0f);
}

}  // namespace tl
