#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace tl {

Animator::Animator(const Animator& o) : ComponentOf(o), defaultState(o.defaultState), states_(o.states_) {}

void Animator::addState(AnimState state) {
    auto same = [&](const AnimState& s) { return s.name == state.name; };
    // Replacing in place leaves every index as it was, so current_ still points at the same name.
    if (auto it = std::find_if(states_.begin(), states_.end(), same); it != states_.end())
        *it = std::move(state);
    else
        states_.push_back(std::move(state));
}

const AnimState* Animator::find(const std::string& name) const {
    for (const AnimState& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

const std::string& Animator::state() const {
    static const std::string none;
    return current_ < 0 ? none : states_[static_cast<size_t>(current_)].name;
}

void Animator::play(const std::string& name) {
    if (const AnimState* s = find(name)) {
        enter(*s);
        return;
    }
    // insert succeeds only for a new name, so each missing state is logged once per animator.
    if (reported_.insert(name).second)
        engine().log("Animator " + object().path() + ": no state \"" + name + "\"");
}

void Animator::enter(const AnimState& s) {
    current_ = static_cast<int>(&s - states_.data());
    t_ = 0.0f;
    enteredFrame_ = engine().frame();
    enteredAt_ = engine().time();
    Trace& trace = engine().trace();
    if (trace.enabled()) trace.emit("anim", {{"object", object().path()}, {"state", s.name}});
    apply();
}

void Animator::apply() {
    const AnimState& s = states_[static_cast<size_t>(current_)];
    if (s.apply) s.apply(s.loop ? loopTime(s) : t_, *this);
}

float Animator::loopTime(const AnimState& s) const {
    const Engine& e = engine();
    if (e.ambientRate() <= 0 || s.duration <= 0.0f) return t_;
    // The endless kind of motion, in the engine's ambient steps and on the beat of its own length
    // on the engine's clock: every loop of one length (each mascot's breath) moves in the same
    // frames, and so does anything timed to a multiple of it. Until its first beat the state
    // shows its first pose, which is at rest.
    const double now = e.ambientElapsed(e.time(), s.ambientSteps);
    const double d = s.duration;
    const double firstBeat = std::ceil(enteredAt_ / d - 1e-6) * d;
    return now < firstBeat ? 0.0f : static_cast<float>(std::fmod(now, d));
}

void Animator::onEnable() {
    if (current_ < 0)
        if (const AnimState* s = find(defaultState)) enter(*s);
}

void Animator::onFrame() {
    // A state entered during this frame already shows its first pose.
    if (current_ < 0 || enteredFrame_ == engine().frame()) return;
    const AnimState& s = states_[static_cast<size_t>(current_)];
    t_ += engine().deltaTime();
    // With duration 1, a one-shot state reaching t = 1.02 enters Idle at t = 0; if Idle is missing
    // or is this very state, t is held at 1.
    if (!s.loop && t_ >= s.duration) {
        const AnimState* idle = find(kIdle);
        if (idle && idle != &s) {
            enter(*idle);
            return;
        }
        t_ = s.duration;
    }
    apply();
}

void Animator::describe(nlohmann::json& j) const {
    j["anim"] = state();
}

}  // namespace tl
