#pragma once

// The engine's worker threads: every job that runs off the frame thread runs here.
//
//   WorkerPool& pool = engine.workers();
//   // A job is a function without captures; what it works on is passed after it, copied or
//   // moved into the job, and what it makes is its return value.
//   Task<SurfacePtr> made = pool.submit(JobPriority::Background,
//       [](std::string svg, int w, int h) { return rasterise(svg, w, h); }, std::move(svg), w, h);
//   if (made.ready()) use(made.take());  // polled once a frame; take() waits where it must
//   // Work nobody waits for (a file written): runs even when the pool ends.
//   pool.post(JobPriority::Background, [](std::filesystem::path f, std::string bytes) { ... }, f, bytes);
//   // A first parameter `const JobContext&` tells a long job whether its result is still wanted,
//   // and lets it share its work out on the pool and wait for the parts.
//   pool.submit(JobPriority::Background, [](const JobContext& job, std::string svg) {
//       if (job.stopRequested()) return SurfacePtr();
//       auto lower = job.submit(JobPriority::Background, [](std::string s) { ... }, lowerBand(svg));
//       ... upper here, then lower.take() ...
//   }, svg);
//
// Rules the types keep: a job's function captures nothing (a plain function or a lambda with an
// empty []); its arguments own what they hold (no pointers, references or views), so a job
// touches nothing of its asker's but what it was given and hands back only its result. A `Task`
// dropped before its job began means the job never runs; one dropped while it runs lets the
// result go (stopRequested() says so). Waiting on a task no worker has begun runs it on the waiting
// thread, so a wait never queues behind other jobs, and a job may wait for jobs of its own.
//
// The pool ends with the engine: queued posts run (stopRequested() true), queued tasks are left to
// whoever waits for them, and every thread is joined. A pool of 0 threads (the browser build,
// where there is one thread) runs each job as it is asked for.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tl {

enum class JobPriority {
    // The frame waits for it soon (a window's first pixels, the store the first scene reads):
    // taken before background jobs, at the process's own priority.
    Frame,
    // Work for later (pictures for the next scene, a cache file): taken after frame jobs, and
    // under a CPU quota only while the frame does not want the core.
    Background,
};

struct JobCore;
struct PoolCore;
template <class R>
class Task;

namespace jobs {
// Queues a job on the pool behind `core`, or runs it here when there is none (ended, or no threads).
void enqueue(const std::shared_ptr<PoolCore>& core, std::shared_ptr<JobCore> job);
bool ending(const PoolCore& core);
}  // namespace jobs

// What a running job is given when its first parameter asks for it: whether its result is still
// wanted, and the pool, to share its work out (a picture in bands) and wait for the parts.
class JobContext {
  public:
    // The pool is ending, or nobody holds the job's task any more.
    bool stopRequested() const;

    template <class F, class... A>
    auto submit(JobPriority priority, F&& fn, A&&... args) const;
    template <class F, class... A>
    void post(JobPriority priority, F&& fn, A&&... args) const;

  private:
    friend struct JobCore;
    JobContext(std::shared_ptr<PoolCore> core, const JobCore& job) : core_(std::move(core)), job_(&job) {}
    std::shared_ptr<PoolCore> core_;
    const JobCore* job_;
};

namespace jobs {

template <class T>
struct IsView : std::false_type {};
template <class C, class Tr>
struct IsView<std::basic_string_view<C, Tr>> : std::true_type {};
template <class T, size_t N>
struct IsView<std::span<T, N>> : std::true_type {};
template <class T>
struct IsView<std::reference_wrapper<T>> : std::true_type {};

// An argument a job may own: not a pointer, a reference wrapper or a view into its asker's data.
template <class A>
concept Owned = !std::is_pointer_v<std::decay_t<A>> && !std::is_member_pointer_v<std::decay_t<A>> &&
                !IsView<std::decay_t<A>>::value && !std::is_null_pointer_v<std::decay_t<A>>;

// A job's function: a plain function or a lambda that captures nothing.
template <class F>
concept NoCaptures =
    std::is_empty_v<std::decay_t<F>> || std::is_function_v<std::remove_pointer_t<std::decay_t<F>>>;

template <class F, class... A>
constexpr bool kTakesContext = std::is_invocable_v<std::decay_t<F>&, const JobContext&, std::decay_t<A>&&...>;

template <class F, class... A>
struct ResultOf {
    using type = std::invoke_result_t<std::decay_t<F>&, std::decay_t<A>&&...>;
};
template <class F, class... A>
requires kTakesContext<F, A...>
struct ResultOf<F, A...> {
    using type = std::invoke_result_t<std::decay_t<F>&, const JobContext&, std::decay_t<A>&&...>;
};

}  // namespace jobs

template <class F, class... A>
concept Job = jobs::NoCaptures<F> &&(jobs::Owned<A>&&...) &&
              (jobs::kTakesContext<F, A...> || std::is_invocable_v<std::decay_t<F>&, std::decay_t<A>&&...>);

template <class F, class... A>
using JobResult = typename jobs::ResultOf<F, A...>::type;

// The part of a job the pool queues: who runs it is decided once (a worker or a waiter).
struct JobCore {
    enum State : int { Queued, Running, Done, Dropped };
    virtual ~JobCore() = default;

    // Runs the job here if nobody has begun it; false if somebody had.
    bool claimAndRun();
    // Nobody wants the result: a job not begun never runs and lets go of its arguments now.
    void drop();
    void waitDone();
    bool done() const { return state.load() == Done; }

    JobPriority priority = JobPriority::Background;
    bool posted = false;  // runs even as the pool ends
    std::weak_ptr<PoolCore> pool;
    std::atomic<int> state{Queued};
    std::atomic<bool> unwanted{false};

  protected:
    virtual void run(const JobContext& stop) = 0;
    virtual void release() = 0;  // lets go of the arguments

  private:
    std::mutex mutex_;
    std::condition_variable finished_;
};

template <class R>
struct JobOutcome : JobCore {
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
    std::exception_ptr error;
};

template <class R, class F, class... A>
struct JobOf final : JobOutcome<R> {
    JobOf(F fn, A... args) : fn_(std::move(fn)), args_(std::in_place, std::move(args)...) {}

  private:
    void run(const JobContext& stop) override {
        try {
            auto call = [&](auto&&... a) -> R {
                if constexpr (jobs::kTakesContext<F, A...>)
                    return std::invoke(fn_, stop, std::move(a)...);
                else
                    return std::invoke(fn_, std::move(a)...);
            };
            if constexpr (std::is_void_v<R>) {
                std::apply(call, std::move(*args_));
                this->value = true;
            } else {
                this->value.emplace(std::apply(call, std::move(*args_)));
            }
        } catch (...) {
            this->error = std::current_exception();
        }
        args_.reset();
    }
    void release() override { args_.reset(); }

    F fn_;
    std::optional<std::tuple<A...>> args_;
};

// A job's result to come. Move-only; dropping it before the job began means it never runs.
template <class R>
class Task {
  public:
    Task() = default;
    // (Made by the pool.)
    explicit Task(std::shared_ptr<JobOutcome<R>> job) : job_(std::move(job)) {}
    ~Task() {
        if (job_) job_->drop();
    }
    Task(Task&& other) noexcept = default;
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (job_) job_->drop();
            job_ = std::move(other.job_);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // A job is behind it (until taken).
    bool valid() const { return job_ != nullptr; }
    // The job has finished; never waits.
    bool ready() const { return job_ && job_->done(); }
    // Until the job has finished: run here if no worker has begun it, else waited for.
    void wait() const {
        if (job_ && !job_->claimAndRun()) job_->waitDone();
    }
    // The result, once (waits as wait() does); a job's exception is thrown here.
    R take() {
        wait();
        auto job = std::move(job_);
        if (job->error) std::rethrow_exception(job->error);
        if constexpr (!std::is_void_v<R>) return std::move(*job->value);
    }

  private:
    std::shared_ptr<JobOutcome<R>> job_;
};

namespace jobs {

template <class F, class... A>
auto submit(const std::shared_ptr<PoolCore>& core, JobPriority priority, F&& fn, A&&... args) {
    static_assert(NoCaptures<F>, "a job's function captures nothing: pass what it needs as arguments");
    static_assert((Owned<A> && ...),
                  "a job's arguments own what they hold: no pointers, references or views");
    using R = JobResult<F, A...>;
    auto job = std::make_shared<JobOf<R, std::decay_t<F>, std::decay_t<A>...>>(std::forward<F>(fn),
                                                                               std::forward<A>(args)...);
    job->priority = priority;
    Task<R> task(job);
    enqueue(core, std::move(job));
    return task;
}

template <class F, class... A>
void post(const std::shared_ptr<PoolCore>& core, JobPriority priority, F&& fn, A&&... args) {
    static_assert(NoCaptures<F>, "a job's function captures nothing: pass what it needs as arguments");
    static_assert((Owned<A> && ...),
                  "a job's arguments own what they hold: no pointers, references or views");
    static_assert(std::is_void_v<JobResult<F, A...>>, "a post's result would be lost: submit it");
    auto job = std::make_shared<JobOf<void, std::decay_t<F>, std::decay_t<A>...>>(std::forward<F>(fn),
                                                                                  std::forward<A>(args)...);
    job->priority = priority;
    job->posted = true;
    enqueue(core, std::move(job));
}

}  // namespace jobs

template <class F, class... A>
auto JobContext::submit(JobPriority priority, F&& fn, A&&... args) const {
    return jobs::submit(core_, priority, std::forward<F>(fn), std::forward<A>(args)...);
}
template <class F, class... A>
void JobContext::post(JobPriority priority, F&& fn, A&&... args) const {
    jobs::post(core_, priority, std::forward<F>(fn), std::forward<A>(args)...);
}

class WorkerPool {
  public:
    // At most this many threads, started as jobs come (none until the first).
    static unsigned defaultThreads();
    explicit WorkerPool(unsigned threads = defaultThreads());
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // A job whose result comes back in the task.
    template <class F, class... A>
    requires Job<F, A...> Task<JobResult<F, A...>> submit(JobPriority priority, F&& fn, A&&... args) {
        return jobs::submit(core_, priority, std::forward<F>(fn), std::forward<A>(args)...);
    }
    // A job whose result nobody takes; it runs even when the pool ends (stopRequested() then).
    template <class F, class... A>
    requires Job<F, A...> && std::is_void_v<JobResult<F, A...>>
    void post(JobPriority priority, F&& fn, A&&... args) {
        jobs::post(core_, priority, std::forward<F>(fn), std::forward<A>(args)...);
    }

    // Jobs queued or running.
    size_t pending() const;
    // Waits until every job asked for so far has finished or been dropped (tests, tools).
    void drain();
    unsigned threads() const { return limit_; }
    // Threads started so far.
    size_t started() const;

  private:
    const unsigned limit_;
    std::shared_ptr<PoolCore> core_;  // null without threads
};

}  // namespace tl
