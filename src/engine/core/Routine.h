#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>
#include "engine/core/Coroutine.h"

namespace tl {

class Component;
class RoutineScheduler;

// A timed routine: a C++20 coroutine owned by a component and resumed by the frame loop.
//   co_await waitSeconds(2);      game time
//   co_await nextFrame();
//   co_await untilDone(fetch);    anything with isDone()
// It runs synchronously up to its first wait when started, and ends with its component.
class Routine {
  public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Resumes routines at the frame loop's routine step.
class RoutineScheduler {
  public:
    struct Wait {
        enum class Kind { None, Time, Frame, Until } kind = Kind::None;
        double wakeAt = 0.0;
        long sinceFrame = 0;
        std::function<bool()> until;
    };

    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    void start(Component* owner, Routine routine);
    // Ends the owner's routines; one that is running right now ends at its next wait.
    void stopAll(const Component* owner);
    // One pass of the frame loop's routine step.
    void step(double now, long frame);
    void destroyAll();

    double now() const { return now_; }
    long frame() const { return frame_; }
    void setClock(double now, long frame) {
        now_ = now;
        frame_ = frame;
    }
    size_t count(const Component* owner) const;
    size_t size() const { return entries_.size(); }

    // Called by the awaitables from inside a running routine.
    void suspendCurrent(Wait wait);

  private:
    struct Entry {
        Component* owner;
        Routine::Handle handle;
        Wait wait;
        bool running = false;
        bool cancelled = false;
        bool done = false;
    };
    bool ready(const Entry& e) const;
    void resume(Entry& e);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    Entry* current_ = nullptr;
    double now_ = 0.0;
    long frame_ = 0;
    int depth_ = 0;
};

struct WaitSecondsAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct UntilAwaiter {
    std::function<bool()> done;
    bool await_ready() const { return done(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSecondsAwaiter waitSeconds(double s) {
    return {s};
}
inline NextFrameAwaiter nextFrame() {
    return {};
}
inline UntilAwaiter until(std::function<bool()> done) {
    return {std::move(done)};
}
// Waits for anything that reports isDone(); the awaited object must outlive the wait.
template <class T>
UntilAwaiter untilDone(const T& thing) {
    return {[&thing] { return thing.isDone(); }};
}

}  // namespace tl
