/*
 * Starts the game binary as a child process and gives tests two ways to use it. An interactive run
 * takes script lines on its standard input and answers each dump with a line of JSON on its
 * output. The static runs need no conversation: one waits for the exit status and collects the
 * error text, the other hands back the live process. The functions at the end read trace files and
 * look objects up in a dump.
 */
#include "scenarios/RunnerProcess.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/BuildPaths.h"

namespace tl::test {

namespace fs = std::filesystem;

namespace {

// Every game these tests start keeps its pictures in this test's own cache folder (each test is a
// process of its own), never in the user's: as a data folder of its own does for what it saves.
struct OwnCacheFolder {
    TempDir dir;
    OwnCacheFolder() { setenv("XDG_CACHE_HOME", dir.path().c_str(), 1); }
};
// Built before the tests run code from here, so the variable is already set when the first game
// starts; the folder goes at exit.
const OwnCacheFolder ownCacheFolder;

std::vector<std::string> commandOf(const TempDir& dir, const std::vector<std::string>& args,
                                   RunnerProcess::Display display, const fs::path& game) {
    std::vector<std::string> full{(game.empty() ? builtGame() : game).string(), "--script", "-", "--data-dir",
                                  (dir.path() / "data").string()};
    if (display == RunnerProcess::Display::Headless) full.insert(full.begin() + 1, "--headless");
    // The caller's arguments come last, so a --data-dir among them follows the default one; tests
    // use this to reopen an earlier run's data.
    full.insert(full.end(), args.begin(), args.end());
    return full;
}
}  // namespace

// The command needs the folder's path, so dir_ must stay declared before child_.
RunnerProcess::RunnerProcess(std::vector<std::string> args, Display display, const fs::path& game)
    : child_(commandOf(dir_, args, display, game), {.input = true, .output = true, .errors = true}) {}

RunnerProcess::~RunnerProcess() = default;  // the child is killed (if still running) before the folder goes

void RunnerProcess::send(const std::string& line) {
    if (!child_.send(line)) throw std::runtime_error("the runner stopped reading");
}

std::string RunnerProcess::readLine() {
    std::string line;
    if (!child_.readLine(line)) throw std::runtime_error("the runner closed its output");
    return line;
}

nlohmann::json RunnerProcess::dump() {
    send("dump");
    // Takes the next unread output line as the reply, and blocks until it arrives.
    return nlohmann::json::parse(readLine());
}

int RunnerProcess::finish() {
    return child_.wait().status;
}

int RunnerProcess::signalAndWait(int sig, double seconds) {
    child_.signal(sig);
    if (child_.waitFor(std::chrono::duration_cast<ChildProcess::Clock::duration>(
            std::chrono::duration<double>(seconds))))
        return child_.wait().status;
    child_.stop();
    return -1;
}

ChildProcess RunnerProcess::quiet(std::vector<std::string> args) {
    // No script or data folder is added here: the caller names both, and so can read the folder
    // after a kill.
    args.insert(args.begin(), {builtGame().string(), "--headless"});
    return ChildProcess(std::move(args));
}

int RunnerProcess::runScript(const std::string& script, const std::vector<std::string>& args,
                             std::string* err, bool headless) {
    TempDir dir;
    const fs::path file = dir.path() / "script.txt";
    std::ofstream(file) << script;
    std::vector<std::string> full{"--script", file.string(), "--data-dir", (dir.path() / "data").string()};
    if (headless) full.insert(full.begin(), "--headless");
    full.insert(full.end(), args.begin(), args.end());
    // The script's folder lives until this call returns, by which time the game has ended.
    return runBinary(std::move(full), err);
}

int RunnerProcess::runBinary(std::vector<std::string> args, std::string* err) {
    TempDir dir;
    const fs::path errors = dir.path() / "err.txt";
    args.insert(args.begin(), builtGame().string());
    int status = 124;
    {
        ChildProcess run(std::move(args), {.errorsTo = errors});
        if (run.waitFor(std::chrono::minutes(1))) status = run.wait().status;
    }  // killed here when it ran too long
    if (err) {
        std::stringstream ss;
        // An empty file sets failbit on ss, but str() still gives an empty string.
        ss << std::ifstream(errors).rdbuf();
        *err = ss.str();
    }
    return status;
}

std::vector<nlohmann::json> readTrace(const fs::path& file, const std::string& event) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        // Throws on a line cut short, so a trace read during a run must end in a whole event.
        auto e = nlohmann::json::parse(line);
        if (event.empty() || e.value("event", "") == event) out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::string> loggedLines(const fs::path& traceFile) {
    std::vector<std::string> out;
    for (const auto& e : readTrace(traceFile, "log")) out.push_back(e.value("text", ""));
    return out;
}

// Compares whole paths and returns the first match. The pointer leads into the dump, so it must
// not outlive it.
const nlohmann::json* findObject(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

const nlohmann::json& objectAt(const nlohmann::json& dump, const std::string& path) {
    if (const nlohmann::json* o = findObject(dump, path)) return *o;
    throw std::runtime_error("no " + path + " in the dump");
}

}  // namespace tl::test
