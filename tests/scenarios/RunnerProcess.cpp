#include "scenarios/RunnerProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tl::test {

namespace fs = std::filesystem;

namespace {
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> out;
    for (auto& a : args) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}
}  // namespace

RunnerProcess::RunnerProcess(std::vector<std::string> args, Display display) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> full{TAPALONG_BIN, "--script", "-", "--data-dir",
                                  (dir_.path() / "data").string()};
    if (display == Display::Headless) full.insert(full.begin() + 1, "--headless");
    full.insert(full.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        auto argv = argvOf(full);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    signal(SIGPIPE, SIG_IGN);
}

RunnerProcess::~RunnerProcess() {
    if (status_ < 0 && pid_ > 0) {
        kill(pid_, SIGKILL);
        finish();
    }
}

void RunnerProcess::send(const std::string& line) {
    const std::string l = line + "\n";
    if (write(toChild_, l.data(), l.size()) != static_cast<ssize_t>(l.size()))
        throw std::runtime_error("the runner stopped reading");
}

std::string RunnerProcess::readLine() {
    for (;;) {
        if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        char chunk[65536];
        const ssize_t n = read(fromChild_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("the runner closed its output");
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

nlohmann::json RunnerProcess::dump() {
    send("dump");
    return nlohmann::json::parse(readLine());
}

int RunnerProcess::finish() {
    if (status_ >= 0) return status_;
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
    int st = 0;
    waitpid(pid_, &st, 0);
    if (fromChild_ >= 0) close(fromChild_);
    fromChild_ = -1;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 256 + WTERMSIG(st);
    return status_;
}

int RunnerProcess::signalAndWait(int sig, double seconds) {
    if (status_ >= 0) return status_;
    kill(pid_, sig);
    int st = 0;
    for (double waited = 0; waited < seconds; waited += 0.01) {
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 256 + WTERMSIG(st);
            return status_;
        }
        usleep(10000);
    }
    kill(pid_, SIGKILL);
    finish();
    return -1;
}

int RunnerProcess::runScript(const std::string& script, const std::vector<std::string>& args,
                             std::string* err, bool headless) {
    TempDir dir;
    const fs::path file = dir.path() / "script.txt";
    std::ofstream(file) << script;
    std::string cmd = "timeout 60 " + std::string(TAPALONG_BIN) + (headless ? " --headless" : "") +
                      " --script " + file.string() + " --data-dir " + (dir.path() / "data").string();
    for (const auto& a : args) cmd += " " + a;
    cmd += " 2>" + (dir.path() / "err.txt").string() + " >" + (dir.path() / "out.txt").string();
    const int st = std::system(cmd.c_str());
    if (err) {
        std::ifstream e(dir.path() / "err.txt");
        std::stringstream ss;
        ss << e.rdbuf();
        *err = ss.str();
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

std::vector<nlohmann::json> readTrace(const fs::path& file, const std::string& event) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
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
