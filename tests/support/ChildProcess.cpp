/*
 * Starts a program with posix_spawn, its standard streams joined to pipes, a file or /dev/null,
 * and exchanges lines with it over those pipes. However the program ends, its result is collected
 * by reap(), which fills exit_ once and sets ended_; from then on the process id is not used
 * again. Waiting, polling and killing are all built on that, so they can be called in any order
 * and repeatedly. A descriptor of -1 means that the pipe is closed or was never asked for. The
 * destructor kills a program that still runs, so none outlives its object.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

extern "C" char** environ;

namespace tl::test {

namespace {

// This process's environment with `extra` laid over it: an entry replaces the one of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) out.emplace_back(*e);
    for (const auto& entry : extra) {
        // The name keeps its equals sign, so PATH=/bin looks for entries starting with PATH= and
        // leaves PATHS=x alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (auto& existing : out)
            if (existing.rfind(name, 0) == 0) {
                existing = entry;
                replaced = true;
            }
        if (!replaced) out.push_back(entry);
    }
    return out;
}

// The pointers lead into the given strings, which must stay alive and unchanged while the result
// is used. The null at the end is how the spawned program's argument and environment lists are
// terminated.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Resetting to -1 makes a second call harmless: the number may by then belong to another open
// file.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, Streams streams,
                           const std::vector<std::string>& env) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    // Close-on-exec keeps the pipe ends themselves out of the child; the copies made by dup2 as 0
    // and 1 lose the flag and stay open. A child holding the write end of its own input would
    // never see that input end.
    if ((streams.input && pipe2(in, O_CLOEXEC) != 0) || (streams.output && pipe2(out, O_CLOEXEC) != 0))
        throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    // A program that stops reading must not end this one with SIGPIPE: send() reports it instead.
    if (streams.input) ::signal(SIGPIPE, SIG_IGN);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.input)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (streams.output)
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!streams.errorsTo.empty())
        posix_spawn_file_actions_addopen(&actions, 2, streams.errorsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    else if (!streams.errors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> environment = environmentWith(env);
    auto args = pointersTo(argv);
    auto envp = pointersTo(environment);
    // Taken before the spawn, so time measured from it includes the program's start.
    started_ = Clock::now();
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here too: while this process held the write end of the output,
    // reading would never reach its end.
    closeFd(in[0]);
    closeFd(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    // A failed spawn is not thrown but looks like a program that has already ended. Setting ended_
    // matters, because kill() with a process id of -1 would signal every process this one may
    // reach.
    if (rc != 0) {
        pid_ = -1;
        closeInput();
        closeOutput();
        exit_.status = 127;  // as a shell reports a program it cannot run
        exit_.at = Clock::now();
        ended_ = true;
    }
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::send(const std::string& line) {
    if (toChild_ < 0) return false;
    const std::string l = line + "\n";
    // One write may take only part of a long line, so the rest is sent in further rounds. An
    // interrupted write is tried again; any other failure, such as a closed reader, returns false.
    for (size_t done = 0; done < l.size();) {
        const ssize_t n = write(toChild_, l.data() + done, l.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A read may bring several lines or part of one, so whatever follows the first newline waits in
// buffer_ for the next call. Blocks until a whole line is there; false means that the output has
// ended, failed or been closed.
bool ChildProcess::readLine(std::string& line) {
    for (;;) {
        if (const size_t nl = buffer_.find('\n'); nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return true;
        }
        if (fromChild_ < 0) return false;
        char chunk[65536];
        const ssize_t n = read(fromChild_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void ChildProcess::closeInput() {
    closeFd(toChild_);
}

void ChildProcess::closeOutput() {
    closeFd(fromChild_);
}

// Returns whether the program has ended. Without block, wait4 gives 0 for one still running, which
// differs from pid_ and so yields false.
bool ChildProcess::reap(bool block) {
    if (ended_) return true;
    int st = 0;
    rusage usage{};
    pid_t got = -1;
    do {
        got = wait4(pid_, &st, block ? 0 : WNOHANG, &usage);
    } while (got < 0 && errno == EINTR);
    if (got != pid_) return false;
    exit_.at = Clock::now();
    // Exit codes stay within 0 to 255, so a death by signal is told apart by adding 256: SIGKILL,
    // 9, gives 265.
    exit_.status = WIFEXITED(st) ? WEXITSTATUS(st) : 256 + WTERMSIG(st);
    exit_.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Linux reports the peak resident size in KiB.
    exit_.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    ended_ = true;
    return true;
}

bool ChildProcess::running() {
    return !reap(false);
}

void ChildProcess::signal(int sig) {
    // Until it is reaped, an ended child keeps its process id, so the number cannot have passed to
    // another process between the check and the kill.
    if (running()) kill(pid_, sig);
}

const ChildProcess::Exit& ChildProcess::wait() {
    // Closed before the blocking wait, since a program that reads its input to the end would
    // otherwise never finish.
    closeInput();
    reap(true);
    closeOutput();
    return exit_;
}

const ChildProcess::Exit& ChildProcess::stop() {
    signal(SIGKILL);
    return wait();
}

bool ChildProcess::watch(const std::function<bool()>& reached, Clock::duration giveUp, Clock::duration poll) {
    const auto end = Clock::now() + giveUp;
    for (;;) {
        // Asked before the end and the time are checked, so a condition met just as the program
        // exits still counts, and it is tried at least once even with no time to give.
        if (reached()) return true;
        if (!running() || Clock::now() >= end) return false;
        std::this_thread::sleep_for(poll);
    }
}

bool ChildProcess::waitFor(Clock::duration giveUp) {
    // A condition that is never met leaves only the program's end or the time limit to stop the
    // watch.
    watch([] { return false; }, giveUp, std::chrono::milliseconds(10));
    return !running();
}

bool ChildProcess::killWhen(const std::function<bool()>& reached, Clock::duration then,
                            Clock::duration giveUp) {
    watch(reached, giveUp);
    // Settled before the extra delay: a program that ends by itself during that delay still
    // returns false. When the watch gives up, the program is killed just the same.
    const bool endedAlone = !running();
    if (!endedAlone) std::this_thread::sleep_for(then);
    stop();
    return endedAlone;
}

}  // namespace tl::test
