#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tl {

class Engine;
class WorkerPool;

// Slow work off the frame (a file written) a job at a time in the order asked, on the engine's
// workers. It ends with the engine, which waits for the jobs asked for; from then on `stopping` is
// set, so a job that may end early does. Without worker threads (the browser) a job runs as it is
// asked for. New work goes on the pool itself (WorkerPool::post), where the types say what a job
// may touch; this is for jobs written as closures before it.
class WorkerThread {
  public:
    using Job = std::function<void(const std::atomic<bool>& stopping)>;

    explicit WorkerThread(WorkerPool& pool);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // The engine's, added on first use.
    static WorkerThread& install(Engine& engine);

    void post(Job job);
    // Jobs asked for and not finished.
    size_t pending() const;
    // Waits until every job asked for so far is done (tests, tools).
    void drain();

    struct Line;  // the jobs in their order, shared with the pool's job that runs them

  private:
    WorkerPool& pool_;
    std::shared_ptr<Line> line_;
};

}  // namespace tl
