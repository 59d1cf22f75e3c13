#pragma once

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tl::test {

// The real binary in headless mode, driven line by line over its standard input.
class RunnerProcess {
  public:
    // Starts `tapalong --headless --script - <args>` with its data in a fresh temporary folder.
    explicit RunnerProcess(std::vector<std::string> args = {});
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
    const std::filesystem::path& dir() const { return dir_; }

    // Runs the binary with a whole script file; returns the exit status and its standard error.
    static int runScript(const std::string& script, const std::vector<std::string>& args, std::string* err);

  private:
    std::string readLine();

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffer_;
    int status_ = -1;
};

}  // namespace tl::test
