/*
 * Scene loads and object destruction are requested at any time but carried out later, at fixed
 * steps of the frame; lookup, cloning and draw ordering work across the current and the persistent
 * scene. load() and loadInBackground() only fill the single pending_ slot, so a later request for
 * a registered scene replaces an earlier one. applyChange() empties the slot when the change is
 * due and hands the name to loadNow(), which does the swap. destroy() likewise queues weak
 * references that destroyMarked() works off.
 */
#include "engine/core/SceneDirector.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Drawable.h"
#include "engine/core/Engine.h"

namespace tl {

SceneDirector::SceneDirector(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>(engine, "Persistent", true)) {}

SceneDirector::~SceneDirector() {
    unloadAll(false);
}

void SceneDirector::add(const std::string& name, Builder builder, std::vector<std::string> preload,
                        Prepare prepare, std::string next) {
    registry_[name] =
        Registration{std::move(builder), std::move(preload), std::move(prepare), std::move(next)};
}

bool SceneDirector::known(const std::string& name) {
    Trace& trace = engine_.trace();
    // Traced before the lookup, so a request for an unregistered name shows up in the trace too.
    if (trace.enabled()) trace.emit("scene", {{"name", name}, {"phase", "requested"}});
    if (has(name)) return true;
    engine_.warn("Scene \"" + name + "\" is not in the build");
    return false;
}

void SceneDirector::load(const std::string& name) {
    // Decoding starts now on the warmer's threads; the builder then picks the pictures up.
    if (known(name)) pending_ = Pending{name, false, engine_.frame(), warm(name)};
}

void SceneDirector::loadInBackground(const std::string& name) {
    if (known(name)) pending_ = Pending{name, true, engine_.frame(), warm(name)};
}

// The name must be registered, since at() throws otherwise; both callers check known() first. With
// no warmer or nothing to preload the future is invalid, which applyChange() takes as nothing to
// wait for.
std::shared_future<void> SceneDirector::warm(const std::string& name) {
    if (const auto& prepare = registry_.at(name).prepare) prepare(engine_);
    const auto& preload = registry_.at(name).preload;
    return warmer_ && !preload.empty() ? warmer_->warm(preload) : std::shared_future<void>{};
}

std::shared_future<void> SceneDirector::warmAhead(const std::string& name) {
    const auto it = registry_.find(name);
    if (it == registry_.end()) return {};
    if (it->second.prepare) it->second.prepare(engine_);
    if (!warmer_ || it->second.preload.empty()) return {};
    return warmer_->warmAhead(it->second.preload);
}

void SceneDirector::loadNow(const std::string& name) {
    auto it = registry_.find(name);
    if (it == registry_.end()) {
        engine_.warn("Scene \"" + name + "\" is not in the build");
        return;
    }
    // The old scene is gone before the new one is constructed, so the two never exist together.
    // current_ is set before the builder runs, which lets create() inside a builder land in the
    // new scene.
    if (current_) current_->unload();
    current_.reset();
    current_ = std::make_unique<Scene>(engine_, name);
    // Copied before the builder runs: a builder that registers scenes could rehash the registry
    // and invalidate `it`.
    const std::string next = it->second.next;
    it->second.builder(*current_);
    current_->awaken();
    if (warmer_) warmer_->sceneChanged();
    Trace& trace = engine_.trace();
    if (trace.enabled()) trace.emit("scene", {{"name", name}, {"phase", "loaded"}});
    // Made a piece at a time, the next scene's pictures take a while: they start as this one opens.
    if (warmer_ && warmer_->piecewise() && !next.empty()) warmAhead(next);
}

void SceneDirector::applyChange(long frame, bool waitForBackground) {
    if (!pending_) return;
    // Pictures made between frames are waited for by any load: getting one not yet made would
    // make the rest of it in that frame.
    if (pending_->background || (warmer_ && warmer_->piecewise())) {
        // Asked for in frame 10, such a load is held back in frame 10 and can go through from
        // frame 11, even when there is nothing to warm.
        if (frame <= pending_->requestedFrame) return;  // at least one frame later
        if (pending_->warm.valid()) {
            if (waitForBackground)
                pending_->warm.wait();
            else if (pending_->warm.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return;
        }
    }
    // The slot is cleared before loading, so a load requested by the new scene's builder or waking
    // objects stays pending; clearing afterwards would drop it.
    const std::string name = pending_->name;
    pending_.reset();
    loadNow(name);
}

// With keepPersistent false, persistent_ stays null, and find(), forEachObject() and drawables()
// must not be called afterwards.
void SceneDirector::unloadAll(bool keepPersistent) {
    pending_.reset();
    if (current_) current_->unload();
    current_.reset();
    if (persistent_) persistent_->unload();
    persistent_.reset();
    if (keepPersistent) persistent_ = std::make_unique<Scene>(engine_, "Persistent", true);
}

SceneObject& SceneDirector::create(const std::string& name, SceneObject* parent) {
    if (parent) return parent->scene().create(name, parent);
    Scene* s = current_ ? current_.get() : persistent_.get();
    return s->create(name);
}

void SceneDirector::makePersistent(SceneObject& object) {
    if (&object.scene() == persistent_.get() && !object.parent()) return;
    // Read while the object still has its old parent. With unit scales, a child at local x 1 under
    // a parent at x 10 is at world x 11, and is put back at 11 as a root.
    const Vec3 world = object.position();
    std::unique_ptr<SceneObject> owned =
        object.parent() ? object.parent()->detach(&object) : object.scene().releaseRoot(&object);
    if (!owned) return;
    persistent_->adoptRoot(std::move(owned));
    object.setPosition(world);
}

SceneObject* SceneDirector::find(const std::string& name) const {
    if (SceneObject* o = persistent_->findActive(name)) return o;
    return current_ ? current_->findActive(name) : nullptr;
}

void SceneDirector::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    persistent_->forEach(fn);
    if (current_) current_->forEach(fn);
}

std::unique_ptr<SceneObject> SceneDirector::cloneTree(Engine& engine, Scene& scene, const SceneObject& src,
                                                      CloneMap& map, std::vector<Component*>& made) {
    auto obj = std::make_unique<SceneObject>(engine, scene, src.name());
    map.add(&src, obj.get());
    obj->setLocalPosition(src.localPosition());
    obj->setLocalScale(src.localScale());
    if (!src.activeSelf()) obj->setActive(false);
    for (auto& c : src.components()) {
        std::unique_ptr<Component> copy = c->clone();
        map.add(c.get(), copy.get());
        made.push_back(copy.get());
        obj->attach(std::move(copy));  // the scene is not live for a detached tree
    }
    for (auto& ch : src.children()) obj->adopt(cloneTree(engine, scene, *ch, map, made));
    return obj;
}

SceneObject& SceneDirector::instantiate(const SceneObject& templ, SceneObject* parent) {
    Scene& target = parent ? parent->scene() : (current_ ? *current_ : *persistent_);
    // Build the copy in a holding scene that is not live, so nothing wakes before it is whole.
    Scene holding(engine_, target.name());
    CloneMap map;
    std::vector<Component*> made;
    std::unique_ptr<SceneObject> copy = cloneTree(engine_, holding, templ, map, made);
    // Remapping waits for the whole tree, because a component may refer to one copied after it.
    // References to things outside the template are not in the map and keep pointing at the
    // originals.
    for (Component* c : made) c->remap(map);
    SceneObject& ref = *copy;
    if (parent) {
        parent->adopt(std::move(copy));
    } else {
        target.adoptRoot(std::move(copy));
        // A root copy takes the template's world position, while a child copy keeps its local one.
        // With unit scales, a template at local x 2 under a parent at x 5 gives a root at x 7, or
        // a child at local x 2.
        ref.setPosition(templ.position());
    }
    // While the target is still being built, the copy is left asleep and wakes with the rest of
    // the scene.
    if (target.live()) ref.awaken();
    return ref;
}

void SceneDirector::destroy(SceneObject& object) {
    if (object.markedForDestroy()) return;
    object.markSubtree();
    marked_.emplace_back(&object);
}

void SceneDirector::destroyMarked() {
    while (!marked_.empty()) {
        std::vector<WeakRef<SceneObject>> batch;
        // Teardown can call destroy() again, which would grow the vector being looped over.
        // Swapping it out keeps the loop valid, and the outer loop handles the additions in the
        // same pass.
        batch.swap(marked_);
        for (auto& w : batch) {
            SceneObject* o = w.get();
            // Already gone, for example as part of a parent destroyed earlier in the batch.
            if (!o) continue;
            o->disableAll();
            o->destroyComponents();
            std::unique_ptr<SceneObject> owned =
                o->parent() ? o->parent()->detach(o) : o->scene().releaseRoot(o);
            owned.reset();
        }
    }
}

std::vector<std::pair<Drawable*, Component*>> SceneDirector::drawables() const {
    std::vector<std::pair<Drawable*, Component*>> out;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        // Returning here skips the whole subtree, so checking each object's own flag is enough.
        if (!o.activeSelf() || o.markedForDestroy()) return;
        for (auto& c : o.components())
            if (c->isEnabled())
                if (auto* d = dynamic_cast<Drawable*>(c.get())) out.emplace_back(d, c.get());
        for (auto& ch : o.children()) walk(*ch);
    };
    if (current_)
        for (auto& r : current_->roots()) walk(*r);
    for (auto& r : persistent_->roots()) walk(*r);
    // Stability matters: at equal drawOrder the persistent scene, walked last, is drawn on top.
    // Current objects at 0 and 5 with a persistent one at 0 come out as current 0, persistent 0,
    // current 5.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.first->drawOrder() < b.first->drawOrder();
    });
    return out;
}

}  // namespace tl
