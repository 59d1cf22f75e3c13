/*
 * Reuses inactive copies of one template and makes a new one when none is free. NextObject places
 * the chosen copy and then restarts it, which activates it and so marks it as taken.
 */
#include "app/rewards/ObjectPool.h"

#include "app/rewards/RecycleGameObject.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace tl {

RecycleGameObject* ObjectPool::NextObject(const Vec3& pos) {
    // With copies A, B and C made in that order and only A and B inactive, B is chosen.
    RecycleGameObject* chosen = nullptr;
    // The whole list is walked: the most recently made free copy wins, not the first.
    for (const auto& ref : poolInstances)
        if (RecycleGameObject* r = ref.get(); r && !r->object().activeSelf()) chosen = r;
    if (chosen)
        chosen->object().setPosition(pos);
    else
        chosen = CreateInstance(pos);
    // The copy is moved before this call, so it is already in place when it becomes active.
    if (chosen) chosen->Restart();
    return chosen;
}

RecycleGameObject* ObjectPool::CreateInstance(const Vec3& pos) {
    RecycleGameObject* templ = prefab.get();
    if (!templ) return nullptr;
    SceneObject& copy = engine().scenes().instantiate(templ->object());
    copy.setPosition(pos);
    copy.setParent(&object());
    auto* r = copy.get<RecycleGameObject>();
    poolInstances.emplace_back(r);
    return r;
}

void ObjectPool::onDisable() {
    poolInstances.clear();
}

}  // namespace tl
