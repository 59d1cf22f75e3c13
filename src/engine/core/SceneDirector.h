#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/WeakRef.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace tl {

class Component;
class Drawable;
class Engine;

// Prepares a scene's assets off the main thread before a background load swaps it in.
class AssetWarmer {
  public:
    virtual ~AssetWarmer() = default;
    virtual std::shared_future<void> warm(const std::vector<std::string>& assetPaths) = 0;
    // The same for a scene that is likely to come next, whose pictures may be kept ready to draw.
    virtual std::shared_future<void> warmAhead(const std::vector<std::string>& assetPaths) {
        return warm(assetPaths);
    }
    // A scene has replaced another, before its first frame is drawn: what only the old one held
    // may go now, so that two scenes' pictures are never held at once.
    virtual void sceneChanged() {}
    // True where the pictures are made on the main thread a piece at a time between frames (no
    // worker threads): every load then waits for them as a background load does, and a scene's
    // likely next one is made ahead while it waits for the child.
    virtual bool piecewise() const { return false; }
};

// The scenes of a run: the registry of builders, the current and the persistent scene, scene
// changes, and the objects in them (find, create, clone, destroy). Owned and stepped by `Engine`.
class SceneDirector {
  public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneDirector(Engine& engine);
    ~SceneDirector();
    SceneDirector(const SceneDirector&) = delete;
    SceneDirector& operator=(const SceneDirector&) = delete;

    using Prepare = std::function<void(Engine&)>;
    // The registry. `preload` lists the asset folders a background load warms first; `prepare`
    // runs when the scene is asked for, to start work its building will want (off the main thread);
    // `next` names the scene that usually follows (made ahead where the warmer is piecewise).
    void add(const std::string& name, Builder builder, std::vector<std::string> preload = {},
             Prepare prepare = {}, std::string next = {});
    bool has(const std::string& name) const { return registry_.count(name) != 0; }
    void setWarmer(AssetWarmer* warmer) { warmer_ = warmer; }

    // Replaces the current scene as the next frame begins.
    void load(const std::string& name);
    // Keeps the current scene running and swaps on a later frame, once the new one is prepared.
    void loadInBackground(const std::string& name);
    // Starts making a scene's pictures ahead (and its preparation), while the current one plays,
    // for a load that is likely to come; the load itself then finds them made. Nothing else of the
    // load happens: a preparation must allow for being run again, or for no load following.
    std::shared_future<void> warmAhead(const std::string& name);
    // Builds a scene right now, outside the frame loop (tests, tools).
    void loadNow(const std::string& name);
    // A load has been asked for and the current scene has not been replaced yet.
    bool changing() const { return pending_.has_value(); }

    Scene* current() const { return current_.get(); }
    Scene& persistent() { return *persistent_; }

    // A new object in the current scene (or the persistent one before any scene is loaded), or a
    // child of `parent` in the parent's scene.
    SceneObject& create(const std::string& name, SceneObject* parent = nullptr);
    // Moves a root or child into the persistent scene, keeping its world position.
    void makePersistent(SceneObject& object);
    // An active object of any loaded scene, persistent ones first.
    SceneObject* find(const std::string& name) const;
    // Deep copy of a template with its components, as a child of parent (or a root of the
    // current scene).
    SceneObject& instantiate(const SceneObject& templ, SceneObject* parent = nullptr);
    // Marks the object and its subtree; they go at the end of the frame.
    void destroy(SceneObject& object);
    // Every object of the loaded scenes, persistent ones first.
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;
    // Drawables of active objects in drawing order (bottom first).
    std::vector<std::pair<Drawable*, Component*>> drawables() const;

  private:
    friend class Engine;

    struct Registration {
        Builder builder;
        std::vector<std::string> preload;
        Prepare prepare;
        std::string next;
    };
    struct Pending {
        std::string name;
        bool background;
        long requestedFrame;
        std::shared_future<void> warm;
    };

    bool known(const std::string& name);
    // Starts preparing a registered scene's preload list, if it has one.
    std::shared_future<void> warm(const std::string& name);
    // Frame step 1: the scene change that is due, if any.
    void applyChange(long frame, bool waitForBackground);
    // Frame step 8.
    void destroyMarked();
    // Unloads both scenes; a fresh, empty persistent scene is left when `keepPersistent`.
    void unloadAll(bool keepPersistent);
    static std::unique_ptr<SceneObject> cloneTree(Engine& engine, Scene& scene, const SceneObject& src,
                                                  CloneMap& map, std::vector<Component*>& made);

    Engine& engine_;
    AssetWarmer* warmer_ = nullptr;
    std::unordered_map<std::string, Registration> registry_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> current_;
    std::optional<Pending> pending_;
    std::vector<WeakRef<SceneObject>> marked_;
};

}  // namespace tl
