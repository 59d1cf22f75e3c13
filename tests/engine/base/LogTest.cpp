#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include "engine/base/Trace.h"

namespace tl {
namespace {

// A long run keeps only the latest lines in memory; the trace still gets every one.
TEST(LogTest, KeepsABoundedTailOfTheLatestLines) {
    Trace trace;
    trace.keepInMemory(true);
    Log log(trace);
    log.setEcho(false);
    const size_t total = Log::kTailLines * 4 + 7;
    for (size_t i = 0; i < total; ++i) log.write("line " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), Log::kTailLines);
    EXPECT_EQ(log.lines().front(), "line " + std::to_string(total - Log::kTailLines));
    EXPECT_EQ(log.lines().back(), "line " + std::to_string(total - 1));
    EXPECT_EQ(trace.events().size(), total);
}

}  // namespace
}  // namespace tl
