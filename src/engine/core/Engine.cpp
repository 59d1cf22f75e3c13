/*
 * Runs a game's frame loop and keeps the list of attached components that the loop calls.
 * Components enter that list in creation order and leave it by having their slot set to null, so a
 * callback can add or remove some while a loop is walking it. Each step advances the clocks first,
 * then runs its numbered phases in a fixed order, with a component's start coming before its first
 * frame call. Nulled slots are squeezed out late in the step, once the component loops are done.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <thread>

namespace tl {

// An injected clock wins over `clockStart`: no game-time clock is made then, and `gameClock()`
// returns null.
Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      log_(trace_),
      bus_(trace_, log_),
      gameClock_(options_.clockStart && !options_.clock
                     ? std::make_shared<GameTimeClock>(*options_.clockStart)
                     : nullptr),
      clock_(options_.clock ? options_.clock
             : gameClock_   ? std::shared_ptr<Clock>(gameClock_)
                            : std::make_shared<SystemClock>()),
      assets_(options_.assets),
      scenes_(*this),
      input_(scenes_) {
    log_.setEcho(!options_.echoLog  ? Log::Echo::None
                 : options_.verbose ? Log::Echo::All
                                    : Log::Echo::Warnings);
    // The clock keeps a pointer to `time_`, so it moves as soon as a step adds to it.
    if (gameClock_) gameClock_->follow(&time_);
}

Engine::~Engine() {
    scenes_.unloadAll(false);
    routines_.destroyAll();
    tweener_.clear();
    // The newest first: hash order would end a service before one that still uses it.
    for (auto at = serviceOrder_.rbegin(); at != serviceOrder_.rend(); ++at)
        std::erase_if(services_, [&](const auto& entry) { return entry.second.get() == *at; });
    services_.clear();
}

void Engine::registerComponent(Component* c) {
    c->slot_ = components_.size();
    components_.push_back(c);
    ++liveComponents_;
}

void Engine::unregisterComponent(Component* c) {
    // The slot must still hold this very component, so a repeated call cannot lower the live count
    // twice.
    if (c->slot_ < components_.size() && components_[c->slot_] == c) {
        components_[c->slot_] = nullptr;
        --liveComponents_;
    }
    input_.forget(c);
}

void Engine::runStarts() {
    // The size is read again on each pass, so a component registered by another's onStart can
    // still start in this frame.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->live_ || c->started_ || c->object_->markedForDestroy()) continue;
        c->started_ = true;
        c->onStart();
    }
}

void Engine::runFrames() {
    // The count is fixed here: components added during onFrame wait for the next frame.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c || !c->live_ || !c->started_ || c->object_->markedForDestroy()) continue;
        c->onFrame();
    }
}

void Engine::step(double dt) {
    if (quitting_) return;
    using clock = std::chrono::steady_clock;
    const auto started = frameTimes_ ? clock::now() : clock::time_point{};
    const auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    ++frame_;
    dt_ = dt;
    time_ += dt;
    trace_.setClock(frame_, time_);
    routines_.setClock(time_, frame_);

    scenes_.applyChange(frame_, options_.waitForBackgroundLoads);  // 1
    const auto changed = frameTimes_ ? clock::now() : clock::time_point{};
    input_.route();                         // 2
    runStarts();                            // 3
    runFrames();                            // 4
    bus_.step(static_cast<float>(dt));      // 5
    routines_.step(time_, frame_);          // 6
    tweener_.step(static_cast<float>(dt));  // 7
    scenes_.destroyMarked();                // 8

    // Compacts once fewer than half the slots are live: 4 of 10 does it, 5 of 10 does not.
    // Creation order survives, but every slot index must be renumbered.
    if (liveComponents_ * 2 < components_.size()) {
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = i;
    }
    const auto presenting = frameTimes_ ? clock::now() : clock::time_point{};
    if (presenter_) presenter_->present(*this);  // 9
    if (frameTimes_) {
        // Taken before pacing, so the sleep does not count as work.
        const auto done = clock::now();
        frameTimes_->add({frame_, ms(done - started), ms(changed - started), ms(done - presenting),
                          scenes_.current() ? scenes_.current()->name() : std::string(),
                          std::chrono::duration<double>(done.time_since_epoch()).count()});
    }
    if (options_.paceFrames) pace();  // 10
}

void Engine::pace() {
    using clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1, targetFps_)));
    // At 30 fps a frame is about 33 ms: with the last deadline at 100, a frame ending at 120
    // sleeps until 133, one ending at 140 does not sleep.
    const auto now = clock::now();
    // A frame that ran late starts the next deadline from now rather than rushing to catch up.
    deadline_ = deadline_ + frame > now ? deadline_ + frame : now;
    std::this_thread::sleep_until(deadline_);
}

void Engine::quit() {
    if (quitting_) return;
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]) c->onQuit();
    bus_.clear();
    scenes_.unloadAll(true);
    quitting_ = true;
}

}  // namespace tl
