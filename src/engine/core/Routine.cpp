/*
 * Runs coroutines in time with the frame loop. start() takes the handle out of the Routine and
 * resumes it at once; a co_await then records a Wait on current_ through suspendCurrent(), and
 * step() resumes the entry when ready() finds that wait over. From start() on the scheduler owns
 * the handle. Finished entries are first marked done, and compact() erases them later.
 */
#include "engine/core/Routine.h"

#include <algorithm>

namespace tl {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // A coroutine handle does not free its frame by itself, so the old one is destroyed before
        // it is overwritten.
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

RoutineScheduler::~RoutineScheduler() {
    destroyAll();
}

void RoutineScheduler::start(Component* owner, Routine routine) {
    auto entry = std::make_unique<Entry>();
    entry->owner = owner;
    entry->handle = routine.release();
    if (!entry->handle) return;
    entry->handle.promise().scheduler = this;
    // The entry lives on the heap, so this reference holds even if the routine starts others and
    // the vector grows.
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    resume(e);
    if (depth_ == 0) compact();
}

void RoutineScheduler::resume(Entry& e) {
    // Resumes nest when a routine starts another; restoring current_ afterwards lets the outer
    // routine's next wait land on its own entry.
    Entry* outer = current_;
    current_ = &e;
    e.running = true;
    e.wait = Wait{};
    ++depth_;
    e.handle.resume();
    --depth_;
    e.running = false;
    current_ = outer;
    if (e.handle.done() || e.cancelled) {
        // Copied out first, because the error lives in the promise that destroy() frees.
        std::exception_ptr error = e.handle.promise().error;
        e.handle.destroy();
        e.handle = nullptr;
        e.done = true;
        if (error) std::rethrow_exception(error);
    }
}

void RoutineScheduler::suspendCurrent(Wait wait) {
    if (current_) {
        wait.sinceFrame = frame_;
        current_->wait = std::move(wait);
    }
}

bool RoutineScheduler::ready(const Entry& e) const {
    if (e.done || e.running || e.cancelled) return false;
    switch (e.wait.kind) {
        case Wait::Kind::Time:
            // A recorded wait never ends in the frame it began: waitSeconds(0) in frame 10 resumes
            // in frame 11. The small margin keeps rounding in the summed time from costing an
            // extra frame.
            return frame_ > e.wait.sinceFrame && now_ + 1e-9 >= e.wait.wakeAt;
        case Wait::Kind::Frame:
            return frame_ > e.wait.sinceFrame;
        case Wait::Kind::Until:
            return frame_ > e.wait.sinceFrame && e.wait.until && e.wait.until();
        case Wait::Kind::None:
            return frame_ > e.wait.sinceFrame;
    }
    return false;
}

void RoutineScheduler::step(double now, long frame) {
    setClock(now, frame);
    // Routines started during the pass lie beyond n; they have already run to their first wait.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (ready(e)) resume(e);
    }
    compact();
}

void RoutineScheduler::stopAll(const Component* owner) {
    for (auto& e : entries_) {
        if (e->owner != owner || e->done) continue;
        // A coroutine may only be destroyed while suspended, so a running one is flagged and
        // resume() destroys it.
        if (e->running) {
            e->cancelled = true;  // destroyed once it next suspends
        } else {
            e->handle.destroy();
            e->handle = nullptr;
            e->done = true;
        }
    }
    if (depth_ == 0) compact();
}

size_t RoutineScheduler::count(const Component* owner) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [owner](const auto& e) {
        return e->owner == owner && !e->done && !e->cancelled;
    }));
}

void RoutineScheduler::compact() {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->done; });
}

void RoutineScheduler::destroyAll() {
    for (auto& e : entries_) {
        if (e->handle && !e->running) e->handle.destroy();
        e->handle = nullptr;
        e->done = true;
    }
    if (depth_ == 0) entries_.clear();
}

void WaitSecondsAwaiter::await_suspend(Routine::Handle h) const {
    RoutineScheduler* s = h.promise().scheduler;
    if (!s) return;
    RoutineScheduler::Wait w;
    w.kind = RoutineScheduler::Wait::Kind::Time;
    // Counted from the time of the current frame: at 5.0, a wait of 2 ends in the first step that
    // reaches 7.0.
    w.wakeAt = s->now() + seconds;
    s->suspendCurrent(std::move(w));
}

void NextFrameAwaiter::await_suspend(Routine::Handle h) const {
    RoutineScheduler* s = h.promise().scheduler;
    if (!s) return;
    RoutineScheduler::Wait w;
    w.kind = RoutineScheduler::Wait::Kind::Frame;
    s->suspendCurrent(std::move(w));
}

void UntilAwaiter::await_suspend(Routine::Handle h) const {
    RoutineScheduler* s = h.promise().scheduler;
    if (!s) return;
    RoutineScheduler::Wait w;
    w.kind = RoutineScheduler::Wait::Kind::Until;
    w.until = done;
    s->suspendCurrent(std::move(w));
}

}  // namespace tl
