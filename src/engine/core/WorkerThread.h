#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tl {

class Engine;

// One thread of the engine's that does slow work off the frame (reading a store, writing a file),
// a job at a time in the order asked. It ends with the engine, which waits for the jobs asked for;
// from then on `stopping` is set, so a job that may end early (a read nobody will use) does. The
// browser build has no other thread: there a job runs as it is asked for.
class WorkerThread {
  public:
    using Job = std::function<void(const std::atomic<bool>& stopping)>;

    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // The engine's worker, added on first use.
    static WorkerThread& install(Engine& engine);

    void post(Job job);
    // Jobs asked for and not finished.
    size_t pending() const;
    // Waits until every job asked for so far is done (tests, tools).
    void drain();

  private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    size_t busy_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tl
