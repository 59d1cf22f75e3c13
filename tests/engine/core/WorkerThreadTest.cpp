#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/WorkerPool.h"
#include "engine/core/WorkerThread.h"

namespace tl {
namespace {

// A job in the line keeps the pool's rules, checked when it is compiled.
template <class F, class... A>
concept InLine = requires(WorkerThread& line, F fn, A... args) {
    line.post(std::move(fn), std::move(args)...);
};
inline int gCount = 0;
inline auto gCapturing = [n = &gCount](const std::atomic<bool>&) { ++*n; };
static_assert(!InLine<decltype(gCapturing)>, "a lambda that captures");
static_assert(!InLine<void (*)(int*), int*>, "a pointer into the asker's data");
static_assert(InLine<void (*)(const std::atomic<bool>&, std::shared_ptr<int>), std::shared_ptr<int>>);
static_assert(InLine<void (*)(std::string), std::string>, "stopping may be left out");

// Jobs run in the order asked, off the asking thread; the worker's end waits for every one asked
// for, telling those still to come (and the one running) to stop where they can.
TEST(WorkerThread, RunsJobsInTurnAndItsEndWaitsForThemWithStoppingSet) {
    struct Seen {
        int order;
        std::thread::id on;
        bool stopping;
    };
    // What the jobs touch is theirs, handed to them: the list of what was seen, the start flag.
    auto seen = std::make_shared<std::vector<Seen>>();
    auto firstStarted = std::make_shared<std::atomic<bool>>(false);
    {
        WorkerPool pool;
        WorkerThread worker(pool);
        worker.post(
            [](const std::atomic<bool>& stopping, std::shared_ptr<std::vector<Seen>> into,
               std::shared_ptr<std::atomic<bool>> started) {
                *started = true;
                while (!stopping) std::this_thread::yield();  // a long job that ends when told to
                into->push_back({1, std::this_thread::get_id(), true});
            },
            seen, firstStarted);
        worker.post(
            [](const std::atomic<bool>& stopping, std::shared_ptr<std::vector<Seen>> into) {
                into->push_back({2, std::this_thread::get_id(), stopping.load()});
            },
            seen);
        while (!*firstStarted) std::this_thread::yield();
        EXPECT_EQ(worker.pending(), 2u);
    }
    ASSERT_EQ(seen->size(), 2u) << "both ran before the worker was gone";
    EXPECT_EQ((*seen)[0].order, 1);
    EXPECT_EQ((*seen)[1].order, 2);
    EXPECT_NE((*seen)[0].on, std::this_thread::get_id());
    EXPECT_TRUE((*seen)[1].stopping) << "a job begun as the worker ends is told to stop";
}

TEST(WorkerThread, DrainWaitsForWhatWasAsked) {
    WorkerPool pool;
    WorkerThread worker(pool);
    auto done = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 5; ++i) worker.post([](std::shared_ptr<std::atomic<int>> count) { ++*count; }, done);
    worker.drain();
    EXPECT_EQ(*done, 5);
    EXPECT_EQ(worker.pending(), 0u);
}

}  // namespace
}  // namespace tl
