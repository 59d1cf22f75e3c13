#include "engine/core/WorkerThread.h"

#include "engine/core/Engine.h"

namespace tl {

struct WorkerThread::Line {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool running = false;  // a pool job is taking them in turn
    size_t busy = 0;
    std::atomic<bool> stopping{false};

    // One pool job runs the line's jobs until none is left, so they keep their order.
    static void runAll(const JobContext& context, const std::shared_ptr<Line>& line) {
        std::unique_lock lock(line->mutex);
        while (!line->jobs.empty()) {
            Job job = std::move(line->jobs.front());
            line->jobs.pop_front();
            ++line->busy;
            lock.unlock();
            if (context.stopRequested()) line->stopping = true;
            job(line->stopping);
            job = nullptr;  // what it holds goes before it counts as done
            lock.lock();
            --line->busy;
        }
        line->running = false;
        line->idle.notify_all();
    }
};

WorkerThread::WorkerThread(WorkerPool& pool) : pool_(pool), line_(std::make_shared<Line>()) {}

WorkerThread::~WorkerThread() {
    line_->stopping = true;
    drain();
}

WorkerThread& WorkerThread::install(Engine& engine) {
    if (WorkerThread* existing = engine.service<WorkerThread>()) return *existing;
    return engine.addService(std::make_shared<WorkerThread>(engine.workers()));
}

void WorkerThread::postInLine(Job job) {
    {
        std::lock_guard lock(line_->mutex);
        line_->jobs.push_back(std::move(job));
        if (line_->running) return;
        line_->running = true;
    }
    pool_.post(JobPriority::Background, &Line::runAll, line_);
}

size_t WorkerThread::pending() const {
    std::lock_guard lock(line_->mutex);
    return line_->jobs.size() + line_->busy;
}

void WorkerThread::drain() {
    std::unique_lock lock(line_->mutex);
    line_->idle.wait(lock, [this] { return !line_->running; });
}

}  // namespace tl
