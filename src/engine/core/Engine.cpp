#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Drawable.h"

namespace tl {

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      log_(trace_),
      bus_(trace_, log_),
      clock_(options_.clock ? options_.clock : std::make_shared<SystemClock>()),
      assets_(options_.assets) {
    log_.setEcho(options_.echoLog);
    persistent_ = std::make_unique<Scene>(*this, "Persistent", true);
}

Engine::~Engine() {
    if (current_) current_->unload();
    current_.reset();
    if (persistent_) persistent_->unload();
    persistent_.reset();
    routines_.destroyAll();
    tweener_.clear();
    services_.clear();
}

void Engine::registerScene(const std::string& name, SceneBuilder builder, std::vector<std::string> preload) {
    registry_[name] = Registration{std::move(builder), std::move(preload)};
}

void Engine::loadScene(const std::string& name) {
    if (trace_.enabled()) trace_.emit("scene", {{"name", name}, {"phase", "requested"}});
    if (!hasScene(name)) {
        log_.write("Scene \"" + name + "\" is not in the build");
        return;
    }
    // Decoding starts now on the warmer's threads; the builder then picks the pictures up.
    const auto& preload = registry_.at(name).preload;
    pending_ = Pending{name, false, frame_,
                       warmer_ && !preload.empty() ? warmer_->warm(preload) : std::shared_future<void>{}};
}

void Engine::loadSceneInBackground(const std::string& name) {
    if (trace_.enabled()) trace_.emit("scene", {{"name", name}, {"phase", "requested"}});
    if (!hasScene(name)) {
        log_.write("Scene \"" + name + "\" is not in the build");
        return;
    }
    Pending p{name, true, frame_, {}};
    const auto& preload = registry_.at(name).preload;
    if (warmer_ && !preload.empty()) p.warm = warmer_->warm(preload);
    pending_ = std::move(p);
}

void Engine::switchSceneNow(const std::string& name) {
    auto it = registry_.find(name);
    if (it == registry_.end()) {
        log_.write("Scene \"" + name + "\" is not in the build");
        return;
    }
    if (current_) current_->unload();
    current_.reset();
    current_ = std::make_unique<Scene>(*this, name);
    it->second.builder(*current_);
    current_->awaken();
    if (trace_.enabled()) trace_.emit("scene", {{"name", name}, {"phase", "loaded"}});
}

void Engine::applySceneChange() {
    if (!pending_) return;
    if (pending_->background) {
        if (frame_ <= pending_->requestedFrame) return;  // at least one frame later
        if (pending_->warm.valid()) {
            if (options_.waitForBackgroundLoads)
                pending_->warm.wait();
            else if (pending_->warm.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return;
        }
    }
    const std::string name = pending_->name;
    pending_.reset();
    switchSceneNow(name);
}

SceneObject& Engine::createObject(const std::string& name, SceneObject* parent) {
    if (parent) return parent->scene().create(name, parent);
    Scene* s = current_ ? current_.get() : persistent_.get();
    return s->create(name);
}

void Engine::makePersistent(SceneObject& object) {
    if (&object.scene() == persistent_.get() && !object.parent()) return;
    const Vec3 world = object.position();
    std::unique_ptr<SceneObject> owned =
        object.parent() ? object.parent()->detach(&object) : object.scene().releaseRoot(&object);
    if (!owned) return;
    persistent_->adoptRoot(std::move(owned));
    object.setPosition(world);
}

SceneObject* Engine::find(const std::string& name) const {
    if (SceneObject* o = persistent_->findActive(name)) return o;
    return current_ ? current_->findActive(name) : nullptr;
}

void Engine::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    persistent_->forEach(fn);
    if (current_) current_->forEach(fn);
}

namespace {
std::unique_ptr<SceneObject> cloneTree(Engine& engine, Scene& scene, const SceneObject& src, CloneMap& map,
                                       std::vector<Component*>& made) {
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
}  // namespace

SceneObject& Engine::instantiate(const SceneObject& templ, SceneObject* parent) {
    Scene& target = parent ? parent->scene() : (current_ ? *current_ : *persistent_);
    // Build the copy in a holding scene that is not live, so nothing wakes before it is whole.
    Scene holding(*this, target.name());
    CloneMap map;
    std::vector<Component*> made;
    std::unique_ptr<SceneObject> copy = cloneTree(*this, holding, templ, map, made);
    for (Component* c : made) c->remap(map);
    SceneObject& ref = *copy;
    if (parent) {
        parent->adopt(std::move(copy));
    } else {
        target.adoptRoot(std::move(copy));
        ref.setPosition(templ.position());
    }
    if (target.live()) ref.awaken();
    return ref;
}

void Engine::destroy(SceneObject& object) {
    if (object.markedForDestroy()) return;
    object.markSubtree();
    marked_.emplace_back(&object);
}

void Engine::destroyMarked() {
    while (!marked_.empty()) {
        std::vector<WeakRef<SceneObject>> batch;
        batch.swap(marked_);
        for (auto& w : batch) {
            SceneObject* o = w.get();
            if (!o) continue;
            o->disableAll();
            o->destroyComponents();
            std::unique_ptr<SceneObject> owned =
                o->parent() ? o->parent()->detach(o) : o->scene().releaseRoot(o);
            owned.reset();
        }
    }
}

void Engine::registerComponent(Component* c) {
    c->slot_ = components_.size();
    components_.push_back(c);
    ++liveComponents_;
}

void Engine::unregisterComponent(Component* c) {
    if (c->slot_ < components_.size() && components_[c->slot_] == c) {
        components_[c->slot_] = nullptr;
        --liveComponents_;
    }
    if (textFocus_.get() == c) textFocus_.reset();
}

void Engine::setTextFocus(Component* c) {
    textFocus_ = c ? WeakRef<Component>(c) : WeakRef<Component>();
}

void Engine::runStarts() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->live_ || c->started_ || c->object_->markedForDestroy()) continue;
        c->started_ = true;
        c->onStart();
    }
}

void Engine::runFrames() {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c || !c->live_ || !c->started_ || c->object_->markedForDestroy()) continue;
        c->onFrame();
    }
}

std::vector<std::pair<Drawable*, Component*>> Engine::drawables() const {
    std::vector<std::pair<Drawable*, Component*>> out;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.activeSelf() || o.markedForDestroy()) return;
        for (auto& c : o.components())
            if (c->isEnabled())
                if (auto* d = dynamic_cast<Drawable*>(c.get())) out.emplace_back(d, c.get());
        for (auto& ch : o.children()) walk(*ch);
    };
    if (current_)
        for (auto& r : current_->roots()) walk(*r);
    for (auto& r : persistent_->roots()) walk(*r);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.first->drawOrder() < b.first->drawOrder();
    });
    return out;
}

SceneObject* Engine::pointerTarget(const Vec3& world) const {
    const auto list = drawables();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const auto rect = it->first->worldRect();
        if (!rect || !rect->contains(world)) continue;
        SceneObject& o = it->second->object();
        for (auto& c : o.components())
            if (c->isEnabled() && c->wantsPointer()) return &o;
    }
    return nullptr;
}

namespace {
bool overObject(SceneObject& o, const Vec3& world) {
    for (auto& c : o.components()) {
        if (!c->isEnabled()) continue;
        if (auto* d = dynamic_cast<Drawable*>(c.get()))
            if (auto r = d->worldRect(); r && r->contains(world)) return true;
    }
    return false;
}
void sendPointer(SceneObject& o, InputEvent::Kind kind, const PointerEvent& pe) {
    std::vector<WeakRef<Component>> targets;
    for (auto& c : o.components()) targets.emplace_back(c.get());
    for (auto& w : targets) {
        Component* c = w.get();
        if (!c || !c->isEnabled()) continue;
        switch (kind) {
            case InputEvent::Kind::PointerDown:
                c->onPointerDown(pe);
                break;
            case InputEvent::Kind::PointerMove:
                c->onPointerDrag(pe);
                break;
            case InputEvent::Kind::PointerUp:
                c->onPointerUp(pe);
                break;
            default:
                break;
        }
    }
}
}  // namespace

void Engine::dispatchPointer(const InputEvent& e) {
    PointerEvent pe{e.world, false};
    switch (e.kind) {
        case InputEvent::Kind::PointerDown: {
            SceneObject* target = pointerTarget(e.world);
            pressed_ = target ? WeakRef<SceneObject>(target) : WeakRef<SceneObject>();
            if (target) sendPointer(*target, e.kind, pe);
            break;
        }
        case InputEvent::Kind::PointerMove:
            if (SceneObject* o = pressed_.get(); o && !o->markedForDestroy()) sendPointer(*o, e.kind, pe);
            break;
        case InputEvent::Kind::PointerUp:
            if (SceneObject* o = pressed_.get(); o && !o->markedForDestroy()) {
                pe.overPressed = o->activeInHierarchy() && overObject(*o, e.world);
                sendPointer(*o, e.kind, pe);
            }
            pressed_.reset();
            break;
        default:
            break;
    }
}

void Engine::routeInput() {
    while (!input_.empty()) {
        InputEvent e = std::move(input_.front());
        input_.pop_front();
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
            case InputEvent::Kind::PointerMove:
            case InputEvent::Kind::PointerUp:
                dispatchPointer(e);
                break;
            default:
                if (Component* c = textFocus_.get(); c && c->isEnabled()) c->onTextInput(e);
                break;
        }
    }
}

void Engine::step(double dt) {
    if (quitting_) return;
    ++frame_;
    dt_ = dt;
    time_ += dt;
    trace_.setClock(frame_, time_);
    routines_.setClock(time_, frame_);

    applySceneChange();                     // 1
    routeInput();                           // 2
    runStarts();                            // 3
    runFrames();                            // 4
    bus_.step(static_cast<float>(dt));      // 5
    routines_.step(time_, frame_);          // 6
    tweener_.step(static_cast<float>(dt));  // 7
    destroyMarked();                        // 8

    if (liveComponents_ * 2 < components_.size()) {
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = i;
    }
    if (presenter_) presenter_->present(*this);  // 9 (the caller paces the frame)
}

void Engine::quit() {
    if (quitting_) return;
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]) c->onQuit();
    bus_.clear();
    if (current_) current_->unload();
    current_.reset();
    persistent_->unload();
    persistent_ = std::make_unique<Scene>(*this, "Persistent", true);
    quitting_ = true;
}

}  // namespace tl
