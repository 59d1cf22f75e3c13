#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/WorkerPool.h"
#include "engine/core/WorkerThread.h"

namespace tl {
namespace {

// Jobs run in the order asked, off the asking thread; the worker's end waits for every one asked
// for, telling those still to come (and the one running) to stop where they can.
TEST(WorkerThread, RunsJobsInTurnAndItsEndWaitsForThemWithStoppingSet) {
    struct Seen {
        int order;
        std::thread::id on;
        bool stopping;
    };
    std::vector<Seen> seen;
    std::atomic<bool> firstStarted{false};
    {
        WorkerPool pool;
        WorkerThread worker(pool);
        worker.post([&](const std::atomic<bool>& stopping) {
            firstStarted = true;
            while (!stopping) std::this_thread::yield();  // a long job that ends when told to
            seen.push_back({1, std::this_thread::get_id(), true});
        });
        worker.post([&](const std::atomic<bool>& stopping) {
            seen.push_back({2, std::this_thread::get_id(), stopping.load()});
        });
        while (!firstStarted) std::this_thread::yield();
        EXPECT_EQ(worker.pending(), 2u);
    }
    ASSERT_EQ(seen.size(), 2u) << "both ran before the worker was gone";
    EXPECT_EQ(seen[0].order, 1);
    EXPECT_EQ(seen[1].order, 2);
    EXPECT_NE(seen[0].on, std::this_thread::get_id());
    EXPECT_TRUE(seen[1].stopping) << "a job begun as the worker ends is told to stop";
}

TEST(WorkerThread, DrainWaitsForWhatWasAsked) {
    WorkerPool pool;
    WorkerThread worker(pool);
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i) worker.post([&](const auto&) { ++done; });
    worker.drain();
    EXPECT_EQ(done, 5);
    EXPECT_EQ(worker.pending(), 0u);
}

}  // namespace
}  // namespace tl
