/*
 * Hands out copies of templates and takes them back, choosing the way by whether the object
 * carries a RecycleGameObject. Recyclable templates go through an ObjectPool that GetObjectPool
 * finds or creates; other objects are made and destroyed directly by the engine's scenes. The map
 * of pools is an engine service, added by the first call that needs it.
 */
#include "app/rewards/GameObjectUtil.h"

#include "app/rewards/ObjectPool.h"
#include "app/rewards/RecycleGameObject.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace tl {

struct GameObjectUtil::Pools {
    // Keyed by the template's component; both sides are watched so that a destroyed template or
    // holder can never be reached through a stale entry.
    struct Entry {
        WeakRef<RecycleGameObject> key;
        WeakRef<ObjectPool> pool;
    };
    std::unordered_map<const RecycleGameObject*, Entry> map;
};

GameObjectUtil::Pools& GameObjectUtil::pools(Engine& engine) {
    if (auto* p = engine.service<Pools>()) return *p;
    return engine.addService(std::make_shared<Pools>());
}

SceneObject& GameObjectUtil::Instantiate(SceneObject& prefab, const Vec3& pos) {
    Engine& engine = prefab.engine();
    RecycleGameObject* recycle = prefab.get<RecycleGameObject>();
    engine.log(recycle ? prefab.name() + " (RecycleGameObject)" : "Null");
    if (recycle) {
        // A null from the pool, for example when the new copy has no RecycleGameObject, falls
        // through to a plain copy below.
        if (RecycleGameObject* copy = GetObjectPool(*recycle).NextObject(pos)) return copy->object();
    }
    SceneObject& copy = engine.scenes().instantiate(prefab);
    copy.setPosition(pos);
    return copy;
}

void GameObjectUtil::Destroy(SceneObject& gameObject) {
    if (auto* recycle = gameObject.get<RecycleGameObject>())
        recycle->Shutdown();
    else
        gameObject.engine().scenes().destroy(gameObject);
}

void GameObjectUtil::clearAll(Engine& engine) {
    // The next request for a template builds a new holder and pool, so copies made before this are
    // not handed out again.
    pools(engine).map.clear();
}

size_t GameObjectUtil::poolCount(Engine& engine) {
    return pools(engine).map.size();
}

ObjectPool& GameObjectUtil::GetObjectPool(RecycleGameObject& reference) {
    Engine& engine = reference.engine();
    auto& map = pools(engine).map;
    if (auto it = map.find(&reference); it != map.end()) {
        // The address alone proves nothing, since a new component may stand where a destroyed
        // template was. The entry counts only if its weak key still leads to this template and its
        // pool is alive; otherwise it is dropped and replaced below.
        if (it->second.key.get() == &reference)
            if (ObjectPool* pool = it->second.pool.get()) return *pool;
        map.erase(it);
    }
    SceneObject& holder = engine.scenes().create(reference.object().name() + "ObjectPool");
    auto& pool = holder.add<ObjectPool>();
    pool.prefab = WeakRef<RecycleGameObject>(&reference);
    map[&reference] = {WeakRef<RecycleGameObject>(&reference), WeakRef<ObjectPool>(&pool)};
    return pool;
}

}  // namespace tl
