#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetCatalog.h"
#include "engine/bus/MessageBus.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/tween/Tweener.h"

namespace tl {

class Drawable;

// Something that draws the frame at the end of each step (a window, or the offscreen canvas).
class Presenter {
  public:
    virtual ~Presenter() = default;
    virtual void present(Engine& engine) = 0;
};

// Prepares a scene's assets off the main thread before a background load swaps it in.
class AssetWarmer {
  public:
    virtual ~AssetWarmer() = default;
    virtual std::shared_future<void> warm(const std::vector<std::string>& assetPaths) = 0;
};

struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Text, Backspace, Enter } kind;
    Vec3 world;        // pointer events
    std::string text;  // Text
};

struct EngineOptions {
    std::filesystem::path assets = "assets";
    std::filesystem::path dataDir;
    std::shared_ptr<Clock> clock;  // defaults to the system's local clock
    bool echoLog = true;
    // Headless runs wait for a background load's preparation at the first frame it may swap,
    // so a script sees the same frames every run.
    bool waitForBackgroundLoads = false;
};

class Engine {
  public:
    using SceneBuilder = std::function<void(Scene&)>;

    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    MessageBus& bus() { return bus_; }
    Trace& trace() { return trace_; }
    Log& log() { return log_; }
    void log(std::string_view text) { log_.write(text); }
    Random& random() { return random_; }
    const Clock& clock() const { return *clock_; }
    AssetCatalog& assets() { return assets_; }
    Tweener& tweener() { return tweener_; }
    RoutineScheduler& routines() { return routines_; }
    const EngineOptions& options() const { return options_; }

    // Services owned by the engine but written elsewhere (renderer, audio, stores...).
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T& addService(std::shared_ptr<T> s) {
        T& ref = *s;
        services_[std::type_index(typeid(T))] = std::move(s);
        return ref;
    }
    void setPresenter(Presenter* p) { presenter_ = p; }
    void setWarmer(AssetWarmer* w) { warmer_ = w; }

    // Scenes.
    void registerScene(const std::string& name, SceneBuilder builder, std::vector<std::string> preload = {});
    bool hasScene(const std::string& name) const { return registry_.count(name) != 0; }
    void loadScene(const std::string& name);              // replaces the scene as the next frame begins
    void loadSceneInBackground(const std::string& name);  // swaps on a later frame, once prepared
    Scene* currentScene() const { return current_.get(); }
    Scene& persistentScene() { return *persistent_; }
    bool sceneChangePending() const { return pending_.has_value(); }
    // Builds a scene right now, outside the frame loop (tests, the first frame).
    void switchSceneNow(const std::string& name);

    // Objects.
    SceneObject& createObject(const std::string& name, SceneObject* parent = nullptr);
    void makePersistent(SceneObject& object);
    // An active object of any loaded scene, persistent ones first.
    SceneObject* find(const std::string& name) const;
    // Deep copy of a template with its components, as a child of parent (or a root of the
    // current scene).
    SceneObject& instantiate(const SceneObject& templ, SceneObject* parent = nullptr);
    void destroy(SceneObject& object);
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;
    // The first component of a type on an object not marked for destruction, persistent ones first.
    template <class T>
    T* findComponent() const {
        T* found = nullptr;
        forEachObject([&](SceneObject& o) {
            if (!found && !o.markedForDestroy()) found = o.get<T>();
        });
        return found;
    }

    // The frame loop.
    void step(double dt);
    double time() const { return time_; }
    float deltaTime() const { return static_cast<float>(dt_); }
    long frame() const { return frame_; }
    int targetFrameRate() const { return targetFps_; }
    void setTargetFrameRate(int fps) { targetFps_ = fps; }
    void quit();
    bool quitting() const { return quitting_; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Input, consumed by the next frame.
    void pushInput(InputEvent e) { input_.push_back(std::move(e)); }
    void setTextFocus(Component* c);
    Component* textFocus() const { return textFocus_.get(); }
    // Drawables of active objects in drawing order (bottom first).
    std::vector<std::pair<Drawable*, Component*>> drawables() const;
    // The object a press at this world point would go to, if any.
    SceneObject* pointerTarget(const Vec3& world) const;

    // Internal: component bookkeeping in creation order.
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);

  private:
    struct Registration {
        SceneBuilder builder;
        std::vector<std::string> preload;
    };
    struct Pending {
        std::string name;
        bool background;
        long requestedFrame;
        std::shared_future<void> warm;
    };

    void applySceneChange();
    void routeInput();
    void runStarts();
    void runFrames();
    void destroyMarked();
    void dispatchPointer(const InputEvent& e);

    EngineOptions options_;
    Trace trace_;
    Log log_;
    MessageBus bus_;
    Random random_;
    std::shared_ptr<Clock> clock_;
    AssetCatalog assets_;
    Tweener tweener_;
    RoutineScheduler routines_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    Presenter* presenter_ = nullptr;
    AssetWarmer* warmer_ = nullptr;

    std::unordered_map<std::string, Registration> registry_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> current_;
    std::optional<Pending> pending_;

    std::vector<Component*> components_;
    size_t liveComponents_ = 0;
    std::vector<WeakRef<SceneObject>> marked_;
    std::deque<InputEvent> input_;
    WeakRef<SceneObject> pressed_;
    WeakRef<Component> textFocus_;

    double time_ = 0.0;
    double dt_ = 0.0;
    long frame_ = 0;
    int targetFps_ = 30;
    bool quitting_ = false;
    bool quitRequested_ = false;
};

}  // namespace tl
