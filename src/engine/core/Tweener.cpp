/*
 * Animates scene objects over time by moving, scaling or shaking them. The starting calls record
 * the object's present state in a tween, and step advances each one, applies its eased progress
 * and retires those that are done. Targets are held weakly, so a tween whose object has gone is
 * dropped without its completion callback. Within a step, values are applied first, finished
 * tweens are removed next, and callbacks run last.
 */
#include "engine/core/Tweener.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/SceneObject.h"

namespace tl {

float applyEase(Ease ease, float t) {
    // Progress is clamped but the result need not be: OutBack at 0.5 gives about 1.09, past the
    // target, before it settles at 1.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // The two halves meet at 0.5: an input of 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1.0f;
            return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        }
    }
    return t;
}

Tween& Tweener::add(SceneObject& object, Tween::Kind kind, float duration) {
    auto t = std::make_unique<Tween>();
    t->kind_ = kind;
    t->target_ = WeakRef<SceneObject>(&object);
    // A negative duration counts as zero, and such a tween completes on the first step that
    // advances it.
    t->duration_ = std::max(duration, 0.0f);
    t->ease_ = kDefaultEase;
    // The tween lives on the heap, so the returned reference survives growth of the vector, but
    // not the tween's completion or kill().
    Tween& ref = *t;
    tweens_.push_back(std::move(t));
    return ref;
}

Tween& Tweener::move(SceneObject& object, const Vec3& worldTarget, float duration) {
    Tween& t = add(object, Tween::Kind::Move, duration);
    // The start is taken now, not at the first step, so anything that moves the object in between
    // is overwritten.
    t.from_ = object.position();
    t.to_ = worldTarget;
    return t;
}

Tween& Tweener::scale(SceneObject& object, const Vec3& target, float duration) {
    Tween& t = add(object, Tween::Kind::Scale, duration);
    // Scaling works on the local scale, whereas move() and shake() work on the world position.
    t.from_ = object.localScale();
    t.to_ = target;
    return t;
}

Tween& Tweener::shake(SceneObject& object, float duration, const Vec3& strength, int vibrato,
                      float randomness) {
    Tween& t = add(object, Tween::Kind::Shake, duration);
    // Linear replaces the default ease so that the swings are evenly spaced in time.
    t.ease_ = Ease::Linear;
    t.from_ = object.position();
    t.to_ = t.from_;
    // The number of swings follows the vibrato; each swings to the other side with a fading
    // amplitude, turned by up to `randomness` degrees, and the last returns to the start.
    const int swings = std::max(2, static_cast<int>(std::lround(vibrato * duration)));
    const float maxTurn = randomness * std::numbers::pi_v<float> / 180.0f;
    // With a vibrato of 10 over 0.5 s there are 5 swings, with factors 1, -0.8, 0.6, -0.4 and 0.2
    // of the strength.
    for (int i = 0; i < swings; ++i) {
        const float fade = 1.0f - static_cast<float>(i) / static_cast<float>(swings);
        const float side = (i % 2 == 0) ? 1.0f : -1.0f;
        Vec3 off = strength * (side * fade);
        if (maxTurn > 0.0f) {
            const float a = (shakeRandom_.value() * 2.0f - 1.0f) * maxTurn;
            const float c = std::cos(a), s = std::sin(a);
            // The offset is turned in the xy plane; z keeps its value.
            off = Vec3{off.x * c - off.y * s, off.x * s + off.y * c, off.z};
        }
        t.points_.push_back(off);
    }
    // This closing zero offset brings the object back to its start, so 5 swings make 6 points.
    t.points_.emplace_back();
    return t;
}

void Tweener::apply(Tween& t, float progress) {
    SceneObject* o = t.target_.get();
    if (!o) return;
    const float e = applyEase(t.ease_, progress);
    switch (t.kind_) {
        case Tween::Kind::Move:
            o->setPosition(Vec3::lerp(t.from_, t.to_, e));
            break;
        case Tween::Kind::Scale:
            o->setLocalScale(Vec3::lerp(t.from_, t.to_, e));
            break;
        case Tween::Kind::Shake: {
            const size_t n = t.points_.size();
            // With 6 points, progress 0.25 gives f = 1.5: segment 1, halfway from point 0 to point
            // 1. At full progress f is 6, one past the last index, hence the cap at n - 1.
            const float f = e * static_cast<float>(n);
            const size_t i = std::min(static_cast<size_t>(f), n - 1);
            // The first segment starts from no offset, as there is no earlier point.
            const Vec3 a = i == 0 ? Vec3{} : t.points_[i - 1];
            const float local = std::clamp(f - static_cast<float>(i), 0.0f, 1.0f);
            // Offsets are added to the recorded start and not to the current position, so they do
            // not accumulate from step to step.
            o->setPosition(t.from_ + Vec3::lerp(a, t.points_[i], progress >= 1.0f ? 1.0f : local));
            break;
        }
    }
}

void Tweener::step(float dt) {
    // A tween made during frame N advances from frame N+1 on, so a 3 s tween started by a tap
    // completes exactly 3 s of game time after it.
    std::vector<Tween*> finished;
    for (auto& t : tweens_) {
        if (t->fresh_ || !t->target_) continue;
        t->elapsed_ += dt;
        // Frame times summed in float fall a hair short of round durations: allow for it.
        const bool over = t->elapsed_ + 1e-4f >= t->duration_;
        // Exactly 1 at the end lands the object on its final value, and a zero duration never
        // reaches the division.
        const float progress = over ? 1.0f : t->elapsed_ / t->duration_;
        apply(*t, progress);
        if (progress >= 1.0f) finished.push_back(t.get());
    }
    // Take completed and orphaned tweens out first: callbacks may start new tweens.
    std::vector<std::function<void()>> callbacks;
    std::erase_if(tweens_, [&](const std::unique_ptr<Tween>& t) {
        if (t->fresh_) return false;
        if (!t->target_) return true;  // dropped silently
        if (std::find(finished.begin(), finished.end(), t.get()) != finished.end()) {
            // The callback is moved out because its tween is freed by this erase. Once collected
            // it runs even if an earlier callback kills tweens of the same object.
            if (t->onComplete_) callbacks.push_back(std::move(t->onComplete_));
            return true;
        }
        return false;
    });
    for (auto& cb : callbacks) cb();
    // Clearing the flag after the callbacks lets tweens started by them begin with the next step,
    // like those made elsewhere in the frame.
    for (auto& t : tweens_) t->fresh_ = false;
}

void Tweener::kill(const SceneObject& object) {
    // The object stays at the value last applied, and onComplete_ is not called.
    std::erase_if(tweens_, [&](const std::unique_ptr<Tween>& t) { return t->target_.get() == &object; });
}

size_t Tweener::count() const {
    // Tweens whose object is gone stay in the list until a later step removes them, so they are
    // left out of the count.
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return bool(t->target_); }));
}

size_t Tweener::count(const SceneObject& object) const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                             [&](const auto& t) { return t->target_.get() == &object; }));
}

}  // namespace tl
