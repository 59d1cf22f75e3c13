/*
 * Implements a tree node that owns its children and components and derives world position and
 * scale from its ancestors on demand. Attaching, detaching and adopting change ownership, while
 * awaken and sleep pass activity changes down to the components. Nothing wakes until the scene is
 * live, so trees can be built or copied quietly first. Teardown is expected in the order
 * disableAll, destroyComponents, then release of the owning pointer.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace tl {

SceneObject::SceneObject(Engine& engine, Scene& scene, std::string name)
    : engine_(&engine), scene_(&scene), name_(std::move(name)), life_(makeLifeToken()) {}

SceneObject::~SceneObject() {
    // Children go first, while this object's components still exist. Each component then has its
    // routines stopped and is unregistered before its memory is freed, so the engine keeps no
    // pointer to it.
    children_.clear();
    for (auto& c : components_) {
        engine_->routines().stopAll(c.get());
        engine_->unregisterComponent(c.get());
    }
    components_.clear();
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

SceneObject* SceneObject::child(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Vec3 SceneObject::worldScale() const {
    return parent_ ? parent_->worldScale().scaled(localScale_) : localScale_;
}

Vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    // The parent's scale stretches the offset: local x 3 under a parent at x 10 with world scale 2
    // gives 16. setPosition() inverts this, (16 - 10) / 2 = 3.
    return parent_->position() + localPosition_.scaled(parent_->worldScale());
}

void SceneObject::setPosition(const Vec3& world) {
    if (!parent_) {
        localPosition_ = world;
        return;
    }
    const Vec3 ps = parent_->worldScale();
    const Vec3 d = world - parent_->position();
    // An axis the parent scales to zero cannot be inverted; it gets 0 instead of an infinity or
    // NaN.
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    localPosition_ = {div(d.x, ps.x), div(d.y, ps.y), div(d.z, ps.z)};
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // The effective state is taken before and after the change. Switching on a child of an
    // inactive parent leaves both false, so no callback runs until the parent itself is activated.
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    if (!scene_->live() || marked_) return;
    const bool now = activeInHierarchy();
    if (was && !now) sleep();
    if (!was && now) awaken();
}

void SceneObject::awaken() {
    if (!activeInHierarchy()) return;
    // An index is used because create() and enable() may add components, which can reallocate the
    // vector and would invalidate iterators.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        c->create();
        // Activity is tested again since create() may have deactivated this object or an ancestor.
        if (c->enabledSelf_ && activeInHierarchy()) c->enable();
    }
    // Waking a child can destroy or move its siblings, so the loop runs over weak references and
    // skips those that are gone or have another parent by then.
    std::vector<WeakRef<SceneObject>> kids;
    for (auto& ch : children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (SceneObject* ch = k.get(); ch && ch->parent_ == this) ch->awaken();
}

void SceneObject::sleep() {
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->disable();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->sleep();
}

void SceneObject::disableAll() {
    sleep();
}

void SceneObject::destroyComponents() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        // The flag is set before the callback, so a nested or repeated pass does not run
        // onDestroy() twice. A component that was never created gets no onDestroy() at all.
        c->destroyed_ = true;
        c->hear(false);  // one subscribed while disabled is still heard
        if (c->created_) c->onDestroy();
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->destroyComponents();
}

void SceneObject::markSubtree() {
    marked_ = true;
    for (auto& c : children_) c->markSubtree();
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Owner and engine are set before registration and waking, since either may lead to code that
    // uses them.
    raw->object_ = this;
    raw->engine_ = engine_;
    engine_->registerComponent(raw);
    components_.push_back(std::move(c));
    if (scene_->live() && !marked_ && activeInHierarchy()) {
        raw->create();
        if (raw->enabledSelf_ && activeInHierarchy()) raw->enable();
    }
}

std::unique_ptr<SceneObject> SceneObject::detach(SceneObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    children_.erase(it);
    // The scene pointer is left as it was; adopt() sets it for the whole subtree under a new
    // parent.
    out->parent_ = nullptr;
    return out;
}

void SceneObject::adopt(std::unique_ptr<SceneObject> child) {
    child->parent_ = this;
    child->setScene(*scene_);
    children_.push_back(std::move(child));
}

void SceneObject::setScene(Scene& scene) {
    scene_ = &scene;
    for (auto& c : children_) c->setScene(scene);
}

void SceneObject::setParent(SceneObject* parent) {
    if (parent == parent_) return;
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // never under its own subtree
    // World values are read before detaching, because they depend on the old parent.
    const Vec3 world = position();
    const Vec3 scale = worldScale();
    // From here the local pointer owns this object, so it must be handed on before the function
    // ends, or the object would be deleted inside its own method.
    std::unique_ptr<SceneObject> self = parent_ ? parent_->detach(this) : scene_->releaseRoot(this);
    if (!self) return;
    if (parent) {
        parent->adopt(std::move(self));
    } else {
        Scene& s = *scene_;
        s.adoptRoot(std::move(self));
    }
    setPosition(world);
    const Vec3 ps = parent_ ? parent_->worldScale() : Vec3::one();
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    // A world scale of 2 under a parent of world scale 4 becomes a local scale of 0.5.
    localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
}

}  // namespace tl
