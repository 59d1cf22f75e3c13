#pragma once

#include <vector>

#include "engine/base/Vec3.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Component.h"

namespace tl {

class RecycleGameObject;

// The copies of one template, parented to this component's holder object. A copy is handed out
// again once it is inactive; new copies are made only when every copy is in use.
class ObjectPool : public ComponentOf<ObjectPool> {
  public:
    WeakRef<RecycleGameObject> prefab;
    // Every copy this pool made, in creation order.
    std::vector<WeakRef<RecycleGameObject>> poolInstances;

    // The last free copy in creation order (or a new one), moved to pos and restarted.
    RecycleGameObject* NextObject(const Vec3& pos);

    void onDisable() override;

  private:
    RecycleGameObject* CreateInstance(const Vec3& pos);
};

}  // namespace tl
