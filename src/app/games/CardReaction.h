#pragma once

#include <vector>

#include "engine/base/Vec3.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Component.h"

namespace tl {

class SpriteRenderer;

// A wrong card's answer to the tap: a short shake from side to side while the card rocks on its
// centre like a head saying "no", then it settles back where it was, upright and still taking
// taps. Nothing of what the card shows changes: no tint, no dim, no fade, so a colour or a
// picture always reads as itself (a dimmed orange would read as brown, itself an answer).
class CardReaction : public ComponentOf<CardReaction> {
  public:
    float seconds = 0.5f;    // the shake and the rocking, both dying out over it
    float strength = 0.16f;  // world units of the widest swing
    int vibrato = 15;        // swings a second
    float tiltDegrees = 9.0f;
    float rocksPerSecond = 3.0f;

    void react();
    bool reacting() const { return left_ > 0.0f; }
    // How far the card is turned now, in degrees (0 at rest).
    float tilt() const;

    void onFrame() override;
    void onDisable() override;

  private:
    struct Turned {
        WeakRef<SpriteRenderer> renderer;
        float angle;  // its own turn at rest
    };
    void turn(float degrees);
    void settle();

    float left_ = 0.0f;  // seconds of the reaction still to run
    Vec3 home_;
    std::vector<Turned> turned_;  // the card's pictures
};

}  // namespace tl
