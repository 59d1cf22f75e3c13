/*
 * Moves a component between its created, live and disabled states, keeping its bus subscriptions
 * and routines in step. The state flags change before the hooks run, so a hook that calls back in
 * sees the new state.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace tl {

void Component::create() {
    if (created_ || destroyed_) return;
    created_ = true;
    onCreate();
}

void Component::enable() {
    if (live_ || destroyed_) return;
    live_ = true;
    hear(true);
    onEnable();
}

void Component::disable() {
    if (!live_) return;
    live_ = false;
    hear(false);
    onDisable();
    // Routines end after onDisable(), which cannot start new ones because live_ is already false.
    engine_->routines().stopAll(this);
}

void Component::setEnabled(bool enabled) {
    enabledSelf_ = enabled;
    // Without an active object in a live scene only the flag changes and no hook runs.
    if (!object_ || destroyed_ || !object_->scene().live() || !object_->activeInHierarchy()) return;
    if (enabled) {
        create();
        // onCreate() may have disabled this component or its object, so both are checked again.
        if (enabledSelf_ && object_->activeInHierarchy()) enable();
    } else {
        disable();
    }
}

void Component::subscribe(const std::string& type, Handler handler) {
    for (const Subscription& s : subscriptions_)
        if (s.type == type && s.handler == handler) return;
    subscriptions_.push_back({type, handler, true});
    engine_->bus().subscribe(type, handler);
}

void Component::hear(bool on) {
    for (Subscription& s : subscriptions_) {
        // A subscription made in onCreate() is already on, so the enable() that follows must not
        // register it twice.
        if (s.on == on) continue;
        s.on = on;
        if (on)
            engine_->bus().subscribe(s.type, s.handler);
        else
            engine_->bus().unsubscribe(s.type, s.handler);
    }
}

void Component::startRoutine(Routine routine) {
    if (!engine_ || !live_) return;  // a disabled component runs no routines
    engine_->routines().start(this, std::move(routine));
}

void Component::stopAllRoutines() {
    if (engine_) engine_->routines().stopAll(this);
}

}  // namespace tl
