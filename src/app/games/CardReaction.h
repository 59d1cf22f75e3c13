#pragma once

#include <SDL.h>

#include <vector>

#include "engine/base/Vec3.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Component.h"

namespace tl {

class SpriteRenderer;

// A wrong card's answer to the tap: a short shake from side to side and a brief dim, then it
// settles back where it was, as bright as before and still taking taps.
class CardReaction : public ComponentOf<CardReaction> {
  public:
    float seconds = 0.4f;    // the shake, and the dim fading back over it
    float strength = 0.16f;  // world units of the widest swing
    int vibrato = 15;        // swings a second
    float dimTo = 0.55f;     // brightness at the darkest, 1 being untouched

    void react();
    bool reacting() const { return left_ > 0.0f; }

    void onFrame() override;
    void onDisable() override;

  private:
    struct Tinted {
        WeakRef<SpriteRenderer> renderer;
        SDL_Color color;
    };
    void tint(float brightness);
    void settle();

    float left_ = 0.0f;  // seconds of the reaction still to run
    Vec3 home_;
    std::vector<Tinted> tinted_;  // the card's pictures with their own colours
};

}  // namespace tl
