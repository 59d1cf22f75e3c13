#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tl::test {

// The real binary in headless mode, driven line by line over its standard input.
class RunnerProcess {
  public:
    // Starts `tapalong --headless --script - <args>` with its data in a fresh temporary folder;
    // with `Window`, without --headless: the game in a window (the dummy video driver's in tests),
    // where the script's finger, mouse and window lines work. `game` is another build of the game
    // beside it (builtTestGame()); empty for the game itself.
    enum class Display { Headless, Window };
    explicit RunnerProcess(std::vector<std::string> args = {}, Display display = Display::Headless,
                           const std::filesystem::path& game = {});
    ~RunnerProcess();
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    void send(const std::string& line);
    // Sends "dump" and reads its one line of JSON.
    nlohmann::json dump();
    // Closes the input and waits; returns the exit status (256 + the signal when killed by one).
    int finish();
    // Sends a signal and waits up to `seconds` for the process to end; its exit status as
    // finish() gives it, or -1 when it was still running (it is then killed).
    int signalAndWait(int sig, double seconds);
    const std::filesystem::path& dir() const { return dir_.path(); }

    // Runs the binary with a whole script file and a data folder of its own; returns the exit
    // status (as runBinary) and its standard error. Without `headless` it opens a window (the dummy
    // video driver's in tests).
    static int runScript(const std::string& script, const std::vector<std::string>& args, std::string* err,
                         bool headless = true);
    // Runs the binary with exactly `args`, its input /dev/null and its output thrown away; returns
    // the exit status (256 + the signal when killed by one) and its standard error. A run that does
    // not end within a minute is stopped and reported as 124.
    static int runBinary(std::vector<std::string> args, std::string* err);

    // Starts the binary headless with `args` and its output thrown away, for the tests that kill
    // it midway (`ChildProcess::killWhen`) and read what it kept.
    static ChildProcess quiet(std::vector<std::string> args);

  private:
    std::string readLine();

    TempDir dir_;  // removed once the process is gone
    ChildProcess child_;
};

// What the runner wrote, read back by the scenario tests.

// The trace of a run (`--trace FILE`): one JSON event a line, in order; only the events of one
// kind when `event` is given.
std::vector<nlohmann::json> readTrace(const std::filesystem::path& file, const std::string& event = "");
// The texts of the trace's log lines.
std::vector<std::string> loggedLines(const std::filesystem::path& traceFile);
// The object of a dump at `path`, or nullptr.
const nlohmann::json* findObject(const nlohmann::json& dump, const std::string& path);
// The object of a dump at `path`; throws when the dump has none.
const nlohmann::json& objectAt(const nlohmann::json& dump, const std::string& path);

}  // namespace tl::test
