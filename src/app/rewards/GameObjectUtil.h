#pragma once

#include <unordered_map>

#include "engine/base/Vec3.h"
#include "engine/base/WeakRef.h"

namespace tl {

class Engine;
class ObjectPool;
class RecycleGameObject;
class SceneObject;

// The front of the object pools: one pool per template, made on first use. The map of pools
// belongs to the engine (one per Engine, none process-wide) and outlives scenes; every
// ParticleManager empties it when it is disabled.
class GameObjectUtil {
  public:
    GameObjectUtil() = delete;

    // A pooled copy of a recyclable template at pos, or a plain copy of any other template.
    static SceneObject& Instantiate(SceneObject& prefab, const Vec3& pos);
    // A recyclable object is shut down and kept for reuse; any other object is destroyed.
    static void Destroy(SceneObject& gameObject);
    // Forgets every pool; no holder and no copy is destroyed.
    static void clearAll(Engine& engine);
    // How many pools the engine's map holds.
    static size_t poolCount(Engine& engine);

  private:
    struct Pools;
    static Pools& pools(Engine& engine);
    static ObjectPool& GetObjectPool(RecycleGameObject& reference);
};

}  // namespace tl
