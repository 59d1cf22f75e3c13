#pragma once

#include <string>

namespace tl {

// How much of the processor the process may use, and how its background threads share it.
//
// A process under a CPU quota of less than a core's time (a control group's cpu.max, say 2.5 ms
// per 10 ms) gains nothing from threads running beside the frame: they spend the same quota, and
// the frame then waits for the next period. There the process keeps to one core and its
// background threads run at idle priority, so they take the core only while no frame wants it.
// Each platform implements it in its own source (engine/platform, engine/web).
namespace cpu {

// Cores' worth of time per period the process's control group (or one above it) allows; 0 when
// there is no quota or it cannot be read. `procCgroup` and `root`: where to read (tests).
double quotaCores(const std::string& procCgroup = "/proc/self/cgroup",
                  const std::string& root = "/sys/fs/cgroup");

// Once at the start, before any thread: under less than a core's time, keeps the process (and
// every thread it starts later) to one of its cores. True when it did.
bool keepToOneCoreUnderQuota();

// keepToOneCoreUnderQuota() did.
bool keptToOneCore();

// The processor time the calling thread has used, in seconds.
double threadSeconds();

// The calling thread does background work (pictures for the next scene, a file read): under a
// quota it runs only while no frame wants the core; elsewhere nothing changes. False puts it back
// (a worker that goes on to work the frame waits for).
void backgroundThread(bool background = true);

}  // namespace cpu
}  // namespace tl
