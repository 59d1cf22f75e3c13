#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetCatalog.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Trace.h"
#include "engine/bus/MessageBus.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/FrameTimes.h"
#include "engine/core/InputRouter.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneDirector.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tweener.h"
#include "engine/core/WorkerPool.h"

namespace tl {

class Drawable;

// Something that draws the frame at the end of each step (a window, or the offscreen canvas).
class Presenter {
  public:
    virtual ~Presenter() = default;
    virtual void present(Engine& engine) = 0;
};

struct EngineOptions {
    std::filesystem::path assets = "assets";
    std::filesystem::path dataDir;
    // What can be made again (pictures rasterised for a window size); empty: nothing is kept.
    std::filesystem::path cacheDir;
    // The local clock: an injected one, else one that starts at `clockStart` and follows game
    // time, else the system's local clock.
    std::shared_ptr<Clock> clock;
    std::optional<int64_t> clockStart;
    // Echo the log to stderr: false for none of it; otherwise the warnings, and with `verbose`
    // every diagnostic line too.
    bool echoLog = true;
    bool verbose = false;
    // Headless runs wait for a background load's preparation at the first frame it may swap,
    // so a script sees the same frames every run.
    bool waitForBackgroundLoads = false;
    // The last step of a frame waits for the frame's deadline (the target frame rate). Off for
    // headless runs, which go as fast as they can, and where the host paces frames (a browser).
    bool paceFrames = false;
};

// The frame loop and the services of a run. Scenes and their objects are the `SceneDirector`'s
// (`scenes()`), input routing is the `InputRouter`'s (`input()`); the engine owns and steps both.
class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    MessageBus& bus() { return bus_; }
    Trace& trace() { return trace_; }
    Log& log() { return log_; }
    void log(std::string_view text) { log_.write(text); }
    void warn(std::string_view text) { log_.warn(text); }
    Random& random() { return random_; }
    const Clock& clock() const { return *clock_; }
    // The clock when it follows game time (from `clockStart`), else null.
    GameTimeClock* gameClock() const { return gameClock_.get(); }
    AssetCatalog& assets() { return assets_; }
    Tweener& tweener() { return tweener_; }
    RoutineScheduler& routines() { return routines_; }
    const EngineOptions& options() const { return options_; }
    SceneDirector& scenes() { return scenes_; }
    const SceneDirector& scenes() const { return scenes_; }
    InputRouter& input() { return input_; }
    // Where every job off the frame thread runs; it ends after the services.
    WorkerPool& workers() { return workers_; }

    // Services owned by the engine but written elsewhere (renderer, audio, stores...).
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // A service replaces an earlier one of its type. They end in the reverse order of their adding,
    // so one made from another (the renderer from the sprite cache) goes first.
    template <class T>
    T& addService(std::shared_ptr<T> s) {
        T& ref = *s;
        std::shared_ptr<void>& slot = services_[std::type_index(typeid(T))];
        if (slot) std::erase(serviceOrder_, slot.get());
        serviceOrder_.push_back(s.get());
        slot = std::move(s);
        return ref;
    }
    void setPresenter(Presenter* p) { presenter_ = p; }
    // Each later frame's work time is added to `times` (null stops it); it must outlive the steps.
    void recordFrameTimes(FrameTimes* times) { frameTimes_ = times; }

    // The frame loop.
    void step(double dt);
    double time() const { return time_; }
    float deltaTime() const { return static_cast<float>(dt_); }
    long frame() const { return frame_; }
    int targetFrameRate() const { return targetFps_; }
    void setTargetFrameRate(int fps) { targetFps_ = fps; }
    // Slow endless motion (a breath, a sway, a hint's glide) may be shown in steps of 1/fps
    // seconds of the engine's clock instead of every frame: where each drawn frame costs the same
    // whatever changed (the browser's compositor copies the whole canvas), the few frames such
    // motion needs are then shared by everything moving that way. 0 (the default): every frame.
    void setAmbientRate(int fps) { ambientFps_ = std::max(0, fps); }
    int ambientRate() const { return ambientFps_; }
    // `elapsed` seconds of such a motion as of the last step (a multiple of `steps`/fps of the
    // engine's clock: a motion of a few pixels needs fewer), so that it changes only when the
    // clock crosses one; the slower steps fall on the faster ones.
    double ambientElapsed(double elapsed, int steps = 1) const {
        if (ambientFps_ <= 0) return elapsed;
        const double step = static_cast<double>(std::max(1, steps)) / ambientFps_;
        // (a clock summed from frame times lands a hair short of a step it means to reach)
        const double sinceStep = time_ - std::floor(time_ / step + 1e-6) * step;
        return std::max(0.0, elapsed - sinceStep);
    }
    // Every component hears onQuit, then both scenes unload; later steps do nothing.
    void quit();
    bool quitting() const { return quitting_; }

  private:
    // Components register in creation order as they are attached to an object.
    friend class SceneObject;
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);

    void runStarts();
    void runFrames();
    void pace();

    EngineOptions options_;
    WorkerPool workers_;  // ends after everything below, which may still wait for its jobs
    Trace trace_;
    Log log_;
    MessageBus bus_;
    Random random_;
    std::shared_ptr<GameTimeClock> gameClock_;
    std::shared_ptr<Clock> clock_;
    AssetCatalog assets_;
    Tweener tweener_;
    RoutineScheduler routines_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<const void*> serviceOrder_;  // the services by their adding, oldest first
    Presenter* presenter_ = nullptr;
    FrameTimes* frameTimes_ = nullptr;

    std::vector<Component*> components_;
    size_t liveComponents_ = 0;
    SceneDirector scenes_;
    InputRouter input_;

    double time_ = 0.0;
    double dt_ = 0.0;
    long frame_ = 0;
    int targetFps_ = 30;
    int ambientFps_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    bool quitting_ = false;
};

}  // namespace tl
