#include "engine/core/WorkerThread.h"

#include <memory>

#include "engine/base/CpuShare.h"
#include "engine/base/Threads.h"
#include "engine/core/Engine.h"

namespace tl {

WorkerThread::~WorkerThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

WorkerThread& WorkerThread::install(Engine& engine) {
    if (WorkerThread* existing = engine.service<WorkerThread>()) return *existing;
    return engine.addService(std::make_shared<WorkerThread>());
}

void WorkerThread::post(Job job) {
    if (!backgroundThreads()) {
        job(stopping_);  // one thread: the job runs now
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

size_t WorkerThread::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + busy_;
}

void WorkerThread::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

void WorkerThread::run() {
    cpu::backgroundThread();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) break;  // and stopping
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        lock.unlock();
        job(stopping_);
        job = nullptr;  // what it holds goes before it counts as done
        lock.lock();
        --busy_;
        if (jobs_.empty() && busy_ == 0) idle_.notify_all();
    }
    idle_.notify_all();
}

}  // namespace tl
