#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/WorkerPool.h"

namespace tl {
namespace {

// What a job may be given is decided when it is compiled.
constexpr auto kPlain = [](std::string s) { return s.size(); };
static_assert(Job<decltype(kPlain), std::string>);
static_assert(!Job<decltype(kPlain), const char (&)[3]>, "a literal is a pointer to the asker's text");
static_assert(!Job<decltype(kPlain), std::string_view>, "a view into the asker's text");
static_assert(Job<size_t (*)(std::shared_ptr<const int>), std::shared_ptr<const int>>);
static_assert(!Job<void (*)(int*), int*>, "a pointer into the asker's data");
static_assert(!Job<void (*)(std::reference_wrapper<int>), std::reference_wrapper<int>>);
inline int gCounter = 0;
inline auto gCapturing = [n = &gCounter] { ++*n; };
static_assert(!Job<decltype(gCapturing)>, "a lambda that captures");
static_assert(Job<decltype([](const JobContext&, int) {}), int>, "the context first, then the arguments");

// A gate a job waits at, so a test decides when a worker is free again.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
};

// Blocks the pool's one thread until the gate opens; returns when the job has begun.
Task<void> occupy(WorkerPool& pool, const std::shared_ptr<Gate>& gate) {
    auto begun = std::make_shared<std::promise<void>>();
    auto started = begun->get_future();
    Task<void> t = pool.submit(
        JobPriority::Background,
        [](std::shared_ptr<std::promise<void>> b, std::shared_future<void> g) {
            b->set_value();
            g.wait();
        },
        begun, gate->opened);
    started.wait();
    return t;
}

TEST(WorkerPool, HandsBackResultsValuesAndErrorsFromItsThreads) {
    WorkerPool pool(2);
    auto where = pool.submit(JobPriority::Background, [] { return std::this_thread::get_id(); });
    auto sum = pool.submit(
        JobPriority::Frame, [](std::vector<int> v, int add) { return v.size() + add; },
        std::vector<int>{1, 2, 3}, 4);
    auto moved = pool.submit(
        JobPriority::Background, [](std::unique_ptr<std::string> s) { return *s + "!"; },
        std::make_unique<std::string>("made"));
    auto thrown = pool.submit(JobPriority::Background, []() -> int { throw std::runtime_error("bad file"); });
    while (!where.ready()) std::this_thread::yield();  // polled, as a frame does: never run here
    EXPECT_NE(where.take(), std::this_thread::get_id());
    EXPECT_EQ(sum.take(), 7u);
    EXPECT_EQ(moved.take(), "made!");
    EXPECT_THROW(thrown.take(), std::runtime_error);
    EXPECT_FALSE(sum.valid()) << "taken once";
    EXPECT_LE(pool.started(), 2u);
}

// A wait never queues behind other work: a job no worker has begun runs on the waiting thread,
// which also lets a job wait for jobs of its own on a pool with one thread.
TEST(WorkerPool, AWaitRunsAJobNotBegunOnTheWaitingThread) {
    WorkerPool pool(1);
    auto gate = std::make_shared<Gate>();
    Task<void> busy = occupy(pool, gate);
    auto queued = pool.submit(JobPriority::Frame, [] { return std::this_thread::get_id(); });
    EXPECT_FALSE(queued.ready());
    EXPECT_EQ(queued.take(), std::this_thread::get_id());

    // Nested: a job that shares its work out and waits for the parts, while the pool's only
    // thread is its own.
    gate->open.set_value();
    busy.wait();
    auto fan = pool.submit(
        JobPriority::Background,
        [](const JobContext& job, int n) {
            std::vector<Task<int>> parts;
            for (int i = 1; i <= n; ++i)
                parts.push_back(job.submit(
                    JobPriority::Background, [](int k) { return k * k; }, i));
            int sum = 0;
            for (auto& p : parts) sum += p.take();
            return sum;
        },
        4);
    EXPECT_EQ(fan.take(), 1 + 4 + 9 + 16);
}

TEST(WorkerPool, FrameJobsGoBeforeBackgroundOnesAndPostsRunInOrderOfAsking) {
    WorkerPool pool(1);
    auto gate = std::make_shared<Gate>();
    Task<void> busy = occupy(pool, gate);
    auto order = std::make_shared<std::vector<std::string>>();
    const auto note = [](std::shared_ptr<std::vector<std::string>> o, std::string what) {
        o->push_back(what);
    };
    pool.post(JobPriority::Background, note, order, std::string("later 1"));
    pool.post(JobPriority::Background, note, order, std::string("later 2"));
    pool.post(JobPriority::Frame, note, order, std::string("frame"));
    EXPECT_EQ(pool.pending(), 4u);
    gate->open.set_value();
    pool.drain();
    EXPECT_EQ(pool.pending(), 0u);
    EXPECT_EQ(*order, (std::vector<std::string>{"frame", "later 1", "later 2"}));
}

// Nobody holds the task: a job not begun never runs and lets go of its arguments at once; one
// running sees that its result is no longer wanted.
TEST(WorkerPool, ADroppedTaskIsNeverRunOrIsToldToStop) {
    WorkerPool pool(1);
    auto gate = std::make_shared<Gate>();
    Task<void> busy = occupy(pool, gate);
    auto held = std::make_shared<int>(1);
    auto ran = std::make_shared<std::atomic<bool>>(false);
    {
        auto never = pool.submit(
            JobPriority::Background,
            [](std::shared_ptr<int>, std::shared_ptr<std::atomic<bool>> r) { *r = true; }, held, ran);
        EXPECT_EQ(held.use_count(), 2);
    }
    EXPECT_EQ(held.use_count(), 1) << "its arguments went with the task";
    gate->open.set_value();
    busy.wait();

    auto begun = std::make_shared<std::promise<void>>();
    auto started = begun->get_future();
    auto stopped = std::make_shared<std::promise<bool>>();
    auto sawStop = stopped->get_future();
    {
        auto longJob = pool.submit(
            JobPriority::Background,
            [](const JobContext& stop, std::shared_ptr<std::promise<void>> b,
               std::shared_ptr<std::promise<bool>> s) {
                b->set_value();
                while (!stop.stopRequested()) std::this_thread::yield();
                s->set_value(true);
            },
            begun, stopped);
        started.wait();
    }
    EXPECT_TRUE(sawStop.get());
    pool.drain();
    EXPECT_FALSE(*ran);
}

// At its end the pool runs the posts still queued, telling them to stop where they can, leaves
// a queued task to whoever waits for it, and joins its threads.
TEST(WorkerPool, ItsEndRunsQueuedPostsAndLeavesTasksToTheirWaiters) {
    auto seen = std::make_shared<std::vector<bool>>();  // each post: told to stop
    Task<std::thread::id> left;
    std::thread opener;  // lets the busy worker go while the pool is ending
    {
        WorkerPool pool(1);
        auto gate = std::make_shared<Gate>();
        Task<void> busy = occupy(pool, gate);
        const auto post = [](const JobContext& stop, std::shared_ptr<std::vector<bool>> s) {
            s->push_back(stop.stopRequested());
        };
        pool.post(JobPriority::Background, post, seen);
        pool.post(JobPriority::Frame, post, seen);
        left = pool.submit(JobPriority::Background, [] { return std::this_thread::get_id(); });
        opener = std::thread([gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate->open.set_value();
        });
    }
    opener.join();
    EXPECT_EQ(*seen, (std::vector<bool>{true, true}));
    ASSERT_TRUE(left.valid());
    EXPECT_FALSE(left.ready()) << "no worker ran a task as the pool ended";
    EXPECT_EQ(left.take(), std::this_thread::get_id());
}

TEST(WorkerPool, WithoutThreadsAJobRunsAsItIsAsked) {
    WorkerPool pool(0);
    auto where = pool.submit(JobPriority::Background, [] { return std::this_thread::get_id(); });
    EXPECT_TRUE(where.ready());
    EXPECT_EQ(where.take(), std::this_thread::get_id());
    auto count = std::make_shared<int>(0);
    pool.post(
        JobPriority::Background, [](std::shared_ptr<int> c) { ++*c; }, count);
    EXPECT_EQ(*count, 1);
    EXPECT_EQ(pool.started(), 0u);
}

TEST(WorkerPool, TheEnginesPoolEndsWithTheEngine) {
    auto done = std::make_shared<std::atomic<int>>(0);
    {
        Engine engine;
        for (int i = 0; i < 20; ++i)
            engine.workers().post(
                JobPriority::Background, [](std::shared_ptr<std::atomic<int>> d) { ++*d; }, done);
    }
    EXPECT_EQ(done->load(), 20) << "every post ran before the engine was gone";
    EXPECT_EQ(done.use_count(), 1) << "and nothing of the jobs is left holding it";
}

}  // namespace
}  // namespace tl
