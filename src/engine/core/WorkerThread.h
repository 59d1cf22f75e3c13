#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "engine/core/WorkerPool.h"

namespace tl {

class Engine;

// Slow work off the frame a job at a time in the order asked, on the engine's workers: for jobs
// that build on the one before (a file written over the way the last job left it). It ends with
// the engine, which waits for the jobs asked for; from then on `stopping` is set, so a job that
// may end early does. Without worker threads (the browser) a job runs as it is asked for. A job
// keeps the pool's rules (WorkerPool.h): a function that captures nothing, given arguments it
// owns, and optionally `const std::atomic<bool>& stopping` before them.
class WorkerThread {
  public:
    using Job = std::function<void(const std::atomic<bool>& stopping)>;

    explicit WorkerThread(WorkerPool& pool);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // The engine's, added on first use.
    static WorkerThread& install(Engine& engine);

    template <class F, class... A>
    requires jobs::NoCaptures<F> &&(jobs::Owned<A>&&...) void post(F&& fn, A&&... args) {
        postInLine(
            [fn = std::decay_t<F>(std::forward<F>(fn)),
             ... held = std::decay_t<A>(std::forward<A>(args))](const std::atomic<bool>& stopping) mutable {
                if constexpr (std::is_invocable_v<std::decay_t<F>&, const std::atomic<bool>&,
                                                  std::decay_t<A>&&...>)
                    fn(stopping, std::move(held)...);
                else
                    fn(std::move(held)...);
            });
    }
    // Jobs asked for and not finished.
    size_t pending() const;
    // Waits until every job asked for so far is done (tests, tools).
    void drain();

    struct Line;  // the jobs in their order, shared with the pool's job that runs them

  private:
    void postInLine(Job job);

    WorkerPool& pool_;
    std::shared_ptr<Line> line_;
};

}  // namespace tl
