#include "engine/core/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "engine/base/CpuShare.h"
#include "engine/base/Threads.h"

namespace tl {

namespace {
constexpr double kBackgroundShare = 0.1;  // of a core, under a CPU quota
}  // namespace

// The queues and threads; jobs know it weakly, so one waited for after the pool ended runs on
// the waiting thread, and what it asks for meanwhile too.
struct PoolCore {
    explicit PoolCore(unsigned limit) : limit(limit) {}

    void enqueue(std::shared_ptr<JobCore> job);
    std::shared_ptr<JobCore> next();  // under the lock
    void work();
    bool noneQueued() const;  // under the lock
    size_t queued() const;    // under the lock

    const unsigned limit;
    // Under a CPU quota (one core, a share of its time) background jobs are spaced out so that
    // they use at most kBackgroundShare of the core: the quota then always has time left for the
    // frame, which otherwise waits for the next period whenever the workers spent this one's.
    const bool paced = cpu::keptToOneCore();
    std::chrono::steady_clock::time_point resumeAt{};
    std::atomic<bool> ending{false};
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::shared_ptr<JobCore>> frame, background;
    size_t running = 0, waiting = 0;
    std::vector<std::thread> threads;
};

namespace jobs {

void enqueue(const std::shared_ptr<PoolCore>& core, std::shared_ptr<JobCore> job) {
    if (core) job->pool = core;
    if (!core) {
        job->claimAndRun();
        return;
    }
    core->enqueue(std::move(job));
}

bool ending(const PoolCore& core) {
    return core.ending;
}

}  // namespace jobs

bool JobContext::stopRequested() const {
    return (core_ && core_->ending) || job_->unwanted;
}

bool JobCore::claimAndRun() {
    int queued = Queued;
    if (!state.compare_exchange_strong(queued, Running)) return false;
    run(JobContext(pool.lock(), *this));
    {
        std::lock_guard lock(mutex_);
        state = Done;
    }
    finished_.notify_all();
    return true;
}

void JobCore::drop() {
    unwanted = true;
    int queued = Queued;
    if (state.compare_exchange_strong(queued, Dropped)) release();
}

void JobCore::waitDone() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return state.load() != Running; });
}

void PoolCore::enqueue(std::shared_ptr<JobCore> job) {
    {
        std::unique_lock lock(mutex);
        if (ending) {  // asked for by a job as the pool ends: no thread will take it now
            lock.unlock();
            job->claimAndRun();
            return;
        }
        (job->priority == JobPriority::Frame ? frame : background).push_back(std::move(job));
        if (waiting < frame.size() + background.size() && threads.size() < limit)
            threads.emplace_back([this] { work(); });
    }
    wake.notify_one();
}

std::shared_ptr<JobCore> PoolCore::next() {
    for (auto* queue : {&frame, &background})
        while (!queue->empty()) {
            std::shared_ptr<JobCore> job = std::move(queue->front());
            queue->pop_front();
            // Run or dropped meanwhile; and at the end only posts still run, the tasks are left
            // to whoever waits for them.
            if (job->state.load() != JobCore::Queued || (ending && !job->posted)) continue;
            return job;
        }
    return nullptr;
}

void PoolCore::work() {
    bool lowered = false;  // this thread runs at background priority
    std::unique_lock lock(mutex);
    for (;;) {
        std::shared_ptr<JobCore> job = next();
        if (!job) {
            if (running == 0) idle.notify_all();
            if (ending) return;
            ++waiting;
            wake.wait(lock, [this] { return ending || !frame.empty() || !this->background.empty(); });
            --waiting;
            continue;
        }
        const bool paced = this->paced && job->priority == JobPriority::Background && !ending;
        if (paced && std::chrono::steady_clock::now() < resumeAt) {
            // Not yet: back in its queue, and a frame job asked for meanwhile goes first.
            background.push_front(std::move(job));
            wake.wait_until(lock, resumeAt, [this] { return ending || !frame.empty(); });
            continue;
        }
        ++running;
        lock.unlock();
        if (const bool b = job->priority == JobPriority::Background; b != lowered) {
            lowered = b;
            cpu::backgroundThread(b);
        }
        const double cpuBefore = paced ? cpu::threadSeconds() : 0;
        job->claimAndRun();
        job.reset();  // what it held goes before it counts as done
        const double used = paced ? cpu::threadSeconds() - cpuBefore : 0;
        lock.lock();
        if (paced)
            resumeAt = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(used * (1 / kBackgroundShare - 1)));
        --running;
    }
}

bool PoolCore::noneQueued() const {
    return queued() == 0;
}

size_t PoolCore::queued() const {
    const auto count = [](const auto& q) {
        return std::count_if(q.begin(), q.end(),
                             [](const auto& j) { return j->state.load() == JobCore::Queued; });
    };
    return static_cast<size_t>(count(frame) + count(background));
}

unsigned WorkerPool::defaultThreads() {
    if (!backgroundThreads()) return 0;  // one thread (the page): jobs run as they are asked for
    // Under a CPU quota of less than a core the process keeps to one core (CpuShare), where a
    // second worker would only take turns with the first.
    if (cpu::keptToOneCore()) return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

WorkerPool::WorkerPool(unsigned threads)
    : limit_(threads), core_(threads > 0 ? std::make_shared<PoolCore>(threads) : nullptr) {}

WorkerPool::~WorkerPool() {
    if (!core_) return;
    {
        std::lock_guard lock(core_->mutex);
        core_->ending = true;
    }
    core_->wake.notify_all();
    for (std::thread& t : core_->threads) t.join();
}

size_t WorkerPool::pending() const {
    if (!core_) return 0;
    std::lock_guard lock(core_->mutex);
    return core_->queued() + core_->running;
}

void WorkerPool::drain() {
    if (!core_) return;
    std::unique_lock lock(core_->mutex);
    core_->idle.wait(lock, [this] { return core_->running == 0 && core_->noneQueued(); });
}

size_t WorkerPool::started() const {
    if (!core_) return 0;
    std::lock_guard lock(core_->mutex);
    return core_->threads.size();
}

}  // namespace tl
