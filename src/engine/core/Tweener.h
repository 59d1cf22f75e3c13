#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/Vec3.h"
#include "engine/base/WeakRef.h"

namespace tl {

class SceneObject;

enum class Ease { Linear, OutQuad, InOutQuad, OutBack };
float applyEase(Ease ease, float t);

// One running tween. References stay valid until the tween completes or is dropped.
class Tween {
  public:
    enum class Kind { Move, Scale, Shake };

    Tween& onComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    Tween& setEase(Ease e) {
        ease_ = e;
        return *this;
    }
    Kind kind() const { return kind_; }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }

  private:
    friend class Tweener;
    Kind kind_ = Kind::Move;
    WeakRef<SceneObject> target_;
    Vec3 from_, to_;
    float duration_ = 0, elapsed_ = 0;
    Ease ease_ = Ease::OutQuad;
    std::function<void()> onComplete_;
    // Shake: offsets visited in turn, then back to the start.
    std::vector<Vec3> points_;
    bool fresh_ = true;  // made during this step: starts advancing next step
};

// Moves world positions, scales local scales and shakes positions over game time. A tween
// whose object has been destroyed is dropped without calling back.
class Tweener {
  public:
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    Tween& move(SceneObject& object, const Vec3& worldTarget, float duration);
    Tween& scale(SceneObject& object, const Vec3& target, float duration);
    // strength per axis in world units; vibrato oscillations per second; randomness in degrees
    // (0 keeps to the strength's direction).
    Tween& shake(SceneObject& object, float duration, const Vec3& strength, int vibrato, float randomness);

    void step(float dt);
    void kill(const SceneObject& object);
    void clear() { tweens_.clear(); }
    size_t count() const;
    size_t count(const SceneObject& object) const;

  private:
    Tween& add(SceneObject& object, Tween::Kind kind, float duration);
    void apply(Tween& t, float progress);

    std::vector<std::unique_ptr<Tween>> tweens_;
    Random shakeRandom_;  // its own generator, so shakes never disturb the app's draws
};

}  // namespace tl
