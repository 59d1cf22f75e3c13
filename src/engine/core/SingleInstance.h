#pragma once

#include "engine/base/WeakRef.h"
#include "engine/core/Engine.h"

namespace tl {

// A component class of which one instance is registered at a time, reachable as `T::Instance()`
// while it exists. Derive next to `ComponentOf<T>` and call `claimInstance` from `onCreate`: a
// copy created while a live instance is registered destroys its own scene object (at the end of
// the frame), so each scene can carry one and the first keeps working.
template <class T>
class SingleInstance {
  public:
    enum class Keep {
        WithScene,  // ends with its scene; the next scene's copy registers then
        ForRun      // moved to the persistent scene and kept across scene loads
    };

    static T* Instance() { return registered_.get(); }

  protected:
    // True when `self` is the registered instance (now or already).
    static bool claimInstance(T& self, Keep keep) {
        if (T* current = registered_.get()) {
            if (current == &self) return true;
            self.engine().scenes().destroy(self.object());
            return false;
        }
        registered_ = WeakRef<T>(&self);
        if (keep == Keep::ForRun) self.engine().scenes().makePersistent(self.object());
        return true;
    }

  private:
    static inline WeakRef<T> registered_;
};

}  // namespace tl
