#pragma once

#include <vector>

#include "app/rewards/IRecyle.h"
#include "engine/core/Component.h"

namespace tl {

// Marks an object as poolable. A pooled copy is free exactly while its object is inactive; once
// its particle effect has stopped, the copy returns itself to the pool.
class RecycleGameObject : public ComponentOf<RecycleGameObject> {
  public:
    // The IRecyle components of its own object (children are not searched), in the object's order.
    std::vector<IRecyle*> recycleComponents;

    RecycleGameObject() = default;
    // A copy collects its own object's parts when it is created, never the template's.
    RecycleGameObject(const RecycleGameObject& o) : ComponentOf(o) {}

    void Restart();
    void Shutdown();
    void ClearRecycle();

    void onCreate() override;
    void onFrame() override;

  private:
    bool warned_ = false;
};

}  // namespace tl
