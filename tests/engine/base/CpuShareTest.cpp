/*
 * Checks the CPU quota worked out from control group files, using small made-up trees in the temp
 * folder instead of the machine's own groups. Each table row is written to disk as a group list
 * plus quota files, then both paths go to cpu::quotaCores and the result is compared with the
 * row's cores.
 */
#include "engine/base/CpuShare.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tl {
namespace {

namespace fs = std::filesystem;

// A process's control groups as /proc/self/cgroup names them, and the group folders with their
// quota files, written under a folder of the test's own.
struct Case {
    const char* name;
    std::string cgroup;                                      // the /proc/self/cgroup text
    std::vector<std::pair<std::string, std::string>> files;  // path under the root, contents
    // Quota divided by period, so "2500 10000" gives 0.25; 0 stands for no limit found, as with
    // "max" or a v1 quota of -1.
    double cores;
};

TEST(CpuShareTest, TheQuotaIsTheSmallestOfTheGroupAndThoseAboveIt) {
    // With 150000/100000 above 50000/100000 the answer is 0.5, not 1.5. The last row expects 0
    // although the root's own file would give 0.1.
    const Case cases[] = {
        {"v2, the quota one group up",
         "0::/user/app\n",
         {{"user/cpu.max", "2500 10000\n"},
          {"user/app/cpu.max", "max 100000\n"},
          {"cpu.max", "max 100000\n"}},
         0.25},
        {"v2, the smaller of two",
         "0::/a/b\n",
         {{"a/cpu.max", "150000 100000\n"}, {"a/b/cpu.max", "50000 100000\n"}},
         0.5},
        {"v2, no quota", "0::/a\n", {{"a/cpu.max", "max 100000\n"}}, 0},
        {"v1, cpu with cpuacct",
         "4:memory:/x\n3:cpu,cpuacct:/g\n",
         {{"cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
          {"cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
          {"cpu,cpuacct/g/cpu.cfs_period_us", "10000\n"},
          {"cpu,cpuacct/g/cpu.cfs_quota_us", "2500\n"}},
         0.25},
        {"v1, no quota",
         "1:cpu:/g\n",
         {{"cpu/cpu.cfs_period_us", "100000\n"},
          {"cpu/g/cpu.cfs_quota_us", "-1\n"},
          {"cpu/g/cpu.cfs_period_us", "100000\n"}},
         0},
        {"nothing readable", "0::/gone\n", {}, 0},
        {"a path climbing out is not followed", "0::/../etc\n", {{"cpu.max", "1000 10000\n"}}, 0},
    };
    const fs::path dir = fs::temp_directory_path() / ("tapalong-cpushare-" + std::to_string(getpid()));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root per case keeps one row's quota files from being found by the next.
        const fs::path root = dir / std::to_string(n++);
        fs::create_directories(root);
        for (const auto& [path, text] : c.files) {
            fs::create_directories((root / path).parent_path());
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before it is read.
            std::ofstream(root / path) << text;
        }
        std::ofstream(root / "self-cgroup") << c.cgroup;
        EXPECT_DOUBLE_EQ(cpu::quotaCores((root / "self-cgroup").string(), root.string()), c.cores);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tl
