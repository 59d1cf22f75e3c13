#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Vec3.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Component.h"

namespace tl {

class Scene;
class Engine;

// A node of a scene: name, parent and children, transform, active flag and components.
// Owned by its parent (or by its scene when it is a root).
class SceneObject {
  public:
    SceneObject(Engine& engine, Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    // Copies keep their template's name; a copy that people and tests act on gets its own.
    void setName(std::string name) { name_ = std::move(name); }
    SceneObject* parent() const { return parent_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const { return *engine_; }
    const LifeToken& lifeToken() const { return life_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    // The path from the scene's root: names joined by '/'.
    std::string path() const;
    SceneObject* child(const std::string& name) const;

    // Transform: world = parent's world applied to local (no rotation).
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) { localPosition_ = p; }
    Vec3 position() const;
    void setPosition(const Vec3& world);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) { localScale_ = s; }
    Vec3 worldScale() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    bool markedForDestroy() const { return marked_; }

    // Re-parents, keeping the world position. nullptr makes it a root of its scene.
    void setParent(SceneObject* parent);

    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    // Building, cloning, waking and tearing down trees belong to the scenes and their director.
    friend class Scene;
    friend class SceneDirector;
    void attach(std::unique_ptr<Component> c);
    std::unique_ptr<SceneObject> detach(SceneObject* child);
    void adopt(std::unique_ptr<SceneObject> child);
    void awaken();  // onCreate/onEnable for a subtree that became active (or was built)
    void sleep();   // onDisable for a subtree that stopped being active
    void markSubtree();
    void disableAll();
    void destroyComponents();
    void setScene(Scene& scene);

    Engine* engine_;
    Scene* scene_;
    std::string name_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{};
    Vec3 localScale_ = Vec3::one();
    bool activeSelf_ = true;
    bool marked_ = false;
    LifeToken life_;
};

// Maps template objects and components to their copies while cloning.
class CloneMap {
  public:
    void add(const SceneObject* from, SceneObject* to) { objects_[from] = to; }
    void add(const Component* from, Component* to) { components_[from] = to; }
    SceneObject* map(SceneObject* o) const {
        auto it = objects_.find(o);
        return it == objects_.end() ? o : it->second;
    }
    template <class T>
    T* map(T* c) const {
        auto it = components_.find(c);
        return it == components_.end() ? c : static_cast<T*>(it->second);
    }

  private:
    std::unordered_map<const SceneObject*, SceneObject*> objects_;
    std::unordered_map<const Component*, Component*> components_;
};

}  // namespace tl
