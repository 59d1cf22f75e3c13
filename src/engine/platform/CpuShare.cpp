// The desktop's processor share (engine/base/CpuShare.h): cgroup quotas, and on Linux the
// affinity and idle priority that keep background threads off a frame's core time.
#include "engine/base/CpuShare.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <time.h>
#endif

namespace tl::cpu {

namespace {

#ifdef __linux__
// Set after the pinning has succeeded and not cleared again. It is atomic because background
// threads read it in backgroundThread().
std::atomic<bool> gUnderQuota{false};
#endif

// A missing file and an empty one both give nullopt, so callers treat them alike as no quota.
std::optional<std::string> firstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

// The quota of one group folder: cgroup v2's cpu.max ("max 100000", "2500 10000") or v1's
// cpu.cfs_quota_us (-1: none) and cpu.cfs_period_us.
std::optional<double> groupQuota(const std::string& dir, bool v2) {
    if (v2) {
        const auto line = firstLine(dir + "/cpu.max");
        if (!line) return std::nullopt;
        std::istringstream in(*line);
        std::string quota;
        double period = 0;
        // Writing the test as !(period > 0) refuses zero and negative periods before the division.
        if (!(in >> quota >> period) || quota == "max" || !(period > 0)) return std::nullopt;
        try {
            const double q = std::stod(quota);
            // The result is in cores: "2500 10000" gives 2500 / 10000 = 0.25.
            return q > 0 ? std::optional<double>(q / period) : std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
    }
    const auto quota = firstLine(dir + "/cpu.cfs_quota_us"), period = firstLine(dir + "/cpu.cfs_period_us");
    if (!quota || !period) return std::nullopt;
    try {
        const double q = std::stod(*quota), p = std::stod(*period);
        // The -1 that stands for no quota in v1 fails q > 0 and so gives nullopt.
        return q > 0 && p > 0 ? std::optional<double>(q / p) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

// The smallest quota from the group up to the hierarchy's root.
double smallestUpFrom(const std::string& mount, std::string path, bool v2) {
    // Zero means that no quota was found yet, so it must not take part in the minimum.
    double least = 0;
    for (;;) {
        // A parent's limit binds its children too. For "/a/b" the loop reads "/a/b", "/a" and then
        // the mount itself; with 0.5 at "/a/b" and 0.25 at "/a" the result is 0.25.
        if (const auto q = groupQuota(mount + path, v2)) least = least > 0 ? std::min(least, *q) : *q;
        if (path.empty() || path == "/") break;
        const size_t slash = path.find_last_of('/');
        // A path with one leading slash, or with none, becomes empty, which gives the root its
        // turn and then ends the loop.
        path = slash == 0 || slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return least;
}

}  // namespace

// Returns the tightest quota in cores over all the process's groups, or 0 when there is none or
// the list cannot be read.
double quotaCores(const std::string& procCgroup, const std::string& root) {
    std::ifstream in(procCgroup);
    double least = 0;
    const auto take = [&least](double q) {
        if (q > 0) least = least > 0 ? std::min(least, q) : q;
    };
    // Lines are "id:controllers:path"; cgroup v2's is "0::path".
    for (std::string line; std::getline(in, line);) {
        // Only the first two colons split the line, so a path may hold more. "4:cpu,cpuacct:/user"
        // gives the controllers "cpu,cpuacct" and the path "/user".
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        // A ".." would lead the file names built from this path out of the mounted hierarchy.
        if (path.find("..") != std::string::npos) continue;
        if (controllers.empty()) {
            take(smallestUpFrom(root, path, true));
            continue;
        }
        std::vector<std::string> names;
        std::istringstream list(controllers);
        for (std::string n; std::getline(list, n, ',');) names.push_back(n);
        // Compares whole names, so a line with only "cpuset" or "cpuacct" is passed over.
        if (std::find(names.begin(), names.end(), "cpu") == names.end()) continue;
        // v1 mounts the controller as "cpu" or together with cpuacct
        for (const std::string& mount : {root + "/" + controllers, root + "/cpu", root + "/cpu,cpuacct"})
            if (std::ifstream(mount + "/cpu.cfs_period_us")) {
                take(smallestUpFrom(mount, path, false));
                break;
            }
    }
    return least;
}

// Pins the calling thread to the first core it is allowed to use. Threads it starts later inherit
// that, but ones already running do not, so call it before starting others. False means the flag
// was not set, and backgroundThread() then does nothing unless an earlier call succeeded.
bool keepToOneCoreUnderQuota() {
#ifdef __linux__
    const double cores = quotaCores();
    // Zero stands for no quota, and with a whole core or more the threads stay free to spread out.
    if (!(cores > 0 && cores < 1)) return false;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(c, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) return false;
            // Set only once the pinning holds, since backgroundThread() changes priorities on the
            // strength of it.
            gUnderQuota = true;
            return true;
        }
#endif
    return false;
}

bool keptToOneCore() {
#ifdef __linux__
    return gUnderQuota;
#else
    return false;
#endif
}

double threadSeconds() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
#endif
    // This fallback is elapsed time, not processor time, and counts from an arbitrary start, so
    // only differences between two calls mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void backgroundThread(bool background) {
#ifdef __linux__
    if (!gUnderQuota) return;
    // Both policies used below require a priority of 0, which the empty braces give.
    sched_param none{};
    // this thread only (Linux applies it per thread)
    sched_setscheduler(0, background ? SCHED_IDLE : SCHED_OTHER, &none);
#else
    (void)background;
#endif
}

}  // namespace tl::cpu
