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
    onEnable();
}

void Component::disable() {
    if (!live_) return;
    live_ = false;
    onDisable();
    engine_->routines().stopAll(this);
}

void Component::setEnabled(bool enabled) {
    enabledSelf_ = enabled;
    if (!object_ || destroyed_ || !object_->scene().live() || !object_->activeInHierarchy()) return;
    if (enabled) {
        create();
        if (enabledSelf_ && object_->activeInHierarchy()) enable();
    } else {
        disable();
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
