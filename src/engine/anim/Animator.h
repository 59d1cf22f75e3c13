#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace tl {

class Animator;

// One procedural state. apply(t, animator) poses the object for t seconds since the state was
// entered; it should find what it moves through the animator (e.g. animator.object()), so that
// clones of an animated object move their own parts.
struct AnimState {
    std::string name;
    float duration = 1.0f;
    bool loop = false;
    std::string spriteName;  // informational
    std::function<void(float t, Animator&)> apply;
    // A looping state moves in this many of the engine's ambient steps (a motion of a few pixels
    // needs fewer; Engine::ambientElapsed).
    int ambientSteps = 1;
};

// A small state machine of procedural animations. A state that does not loop returns to the
// "Idle" state when its duration is up (or holds its last pose if there is no Idle). A state that
// loops is endless motion: with the engine's ambient rate on (Engine::setAmbientRate) it moves in
// those steps, on the beat of its own length.
class Animator : public ComponentOf<Animator> {
  public:
    static constexpr const char* kIdle = "Idle";

    // Entered when the animator wakes with no state played yet.
    std::string defaultState = kIdle;

    Animator() = default;
    // Copies the states; the copy starts from no state.
    Animator(const Animator& o);

    // Adds a state, replacing one of the same name.
    void addState(AnimState state);
    // Enters the state now: t = 0, its pose applied at once. An unknown name is ignored.
    void play(const std::string& name);
    // The current state's name; empty before any.
    const std::string& state() const;

    void onEnable() override;
    void onFrame() override;
    void describe(nlohmann::json& j) const override;

  private:
    const AnimState* find(const std::string& name) const;
    void enter(const AnimState& s);
    void apply();
    // Where a looping state is: t_, or with the engine's ambient steps on, the step and beat it
    // shares with every loop of its length.
    float loopTime(const AnimState& s) const;

    std::vector<AnimState> states_;
    int current_ = -1;
    float t_ = 0.0f;
    long enteredFrame_ = -1;
    double enteredAt_ = 0.0;  // the engine's clock
    std::set<std::string> reported_;
};

}  // namespace tl
