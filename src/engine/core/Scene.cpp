/*
 * Owns a tree of objects through its roots, and creates, searches, wakes and unloads them. A root
 * changes scene by handing over its unique_ptr, out through releaseRoot() and in through
 * adoptRoot(). Walks that call out to other code use indices or weak references, since that code
 * may change the tree.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace tl {

// A persistent scene is live from the start; any other becomes live in awaken().
Scene::Scene(Engine& engine, std::string name, bool persistent)
    : engine_(&engine), name_(std::move(name)), persistent_(persistent), live_(persistent) {}

Scene::~Scene() {
    roots_.clear();
}

SceneObject& Scene::create(const std::string& name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*engine_, *this, name);
    SceneObject& ref = *obj;
    if (parent) {
        parent->adopt(std::move(obj));
        // The parent may belong to another scene, and the new object follows the parent.
        ref.setScene(parent->scene());
    } else {
        roots_.push_back(std::move(obj));
    }
    return ref;
}

void Scene::forEach(const std::function<void(SceneObject&)>& fn) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        fn(o);
        // The size is read again on each turn, so children that fn adds to this object are visited
        // too.
        for (size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i]);
    };
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

SceneObject* Scene::findActive(const std::string& name) const {
    std::function<SceneObject*(SceneObject&)> walk = [&](SceneObject& o) -> SceneObject* {
        // An inactive or marked object hides its whole subtree, even children that are active
        // themselves.
        if (!o.activeSelf() || o.markedForDestroy()) return nullptr;
        if (o.name() == name) return &o;
        for (auto& c : o.children())
            if (SceneObject* f = walk(*c)) return f;
        return nullptr;
    };
    for (auto& r : roots_)
        if (SceneObject* f = walk(*r)) return f;
    return nullptr;
}

void Scene::awaken() {
    // Set before the walk, so the scene already counts as live while its components wake.
    live_ = true;
    // Components may move their object to another scene while waking: walk a snapshot.
    std::vector<WeakRef<SceneObject>> roots;
    for (auto& r : roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (SceneObject* o = r.get()) o->awaken();
}

void Scene::unload() {
    // Every component is disabled first, then every component destroyed.
    for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->disableAll();
    for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->destroyComponents();
    for (auto& r : roots_) r->markSubtree();
    roots_.clear();
    live_ = false;
}

void Scene::adoptRoot(std::unique_ptr<SceneObject> root) {
    root->setScene(*this);
    roots_.push_back(std::move(root));
}

std::unique_ptr<SceneObject> Scene::releaseRoot(SceneObject* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [root](auto& r) { return r.get() == root; });
    // Null for a child object or a root of another scene; nothing is changed then.
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    roots_.erase(it);
    return out;
}

}  // namespace tl
