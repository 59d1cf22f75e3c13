#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tl::test {

// Where a child's standard streams go.
struct ChildStreams {
    bool input = false;                // a pipe written by ChildProcess::send(); else /dev/null
    bool output = false;               // a pipe read by ChildProcess::readLine(); else /dev/null
    bool errors = false;               // this process's own standard error; else /dev/null
    std::filesystem::path errorsTo{};  // when set, standard error is written to this file instead
};

// A program started directly (no shell, no search of PATH), with each standard stream either a
// pipe to this process, this process's own, or /dev/null. The scenario tests' runner and the
// benchmarks' player both drive the game through it. A program still running when the object
// goes is killed and waited for.
class ChildProcess {
  public:
    using Clock = std::chrono::steady_clock;

    using Streams = ChildStreams;

    // How the program ended, as far as this process saw it.
    struct Exit {
        int status = -1;  // its exit code, 256 + the signal that ended it, or 127 when it could not start
        double cpuSeconds = 0;  // user + system
        double peakMiB = 0;     // the largest resident size
        Clock::time_point at;   // when this process saw it end
    };

    // `argv[0]` is the program's path; `env` holds "NAME=value" entries added to (or replacing
    // those of) this process's environment.
    explicit ChildProcess(std::vector<std::string> argv, Streams streams = {},
                          const std::vector<std::string>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // When the program was started (just before it was spawned).
    Clock::time_point started() const { return started_; }
    pid_t pid() const { return pid_; }

    // Writes `line` and a newline; false when the program no longer reads its input.
    bool send(const std::string& line);
    // The next line of its output, without the newline; false once the output has ended.
    bool readLine(std::string& line);
    void closeInput();

    // Whether it still runs (an ending is noticed here without waiting).
    bool running();
    // Sends a signal, if it still runs.
    void signal(int sig);
    // Closes its input and waits for it to end.
    const Exit& wait();
    // Kills it (SIGKILL) if it still runs, and waits.
    const Exit& stop();
    // Asks `reached` every `poll` until it holds, the program ends, or `giveUp` has passed; true
    // when it held.
    bool watch(const std::function<bool()>& reached, Clock::duration giveUp,
               Clock::duration poll = std::chrono::microseconds(300));
    // Waits up to `giveUp` for the program to end; true when it did.
    bool waitFor(Clock::duration giveUp);
    // The moment a durability test strikes: watches until `reached` holds (as `watch`), waits
    // `then` more and kills the program. True when the program had ended by itself while watched.
    bool killWhen(const std::function<bool()>& reached, Clock::duration then,
                  Clock::duration giveUp = std::chrono::seconds(20));

  private:
    bool reap(bool block);
    void closeOutput();

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffer_;
    Clock::time_point started_;
    Exit exit_;
    bool ended_ = false;
};

}  // namespace tl::test
