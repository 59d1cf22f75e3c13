#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/RunnerProcess.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

struct BinaryRun {
    int status;
    std::string err;
};

// The binary with exactly these arguments (split at spaces; no script added) and a data folder of
// its own, standard error kept.
BinaryRun runBinary(const std::string& args) {
    TempDir dir;
    std::vector<std::string> argv;
    std::istringstream words(args);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.insert(argv.end(), {"--data-dir", (dir.path() / "data").string()});
    BinaryRun r{};
    r.status = RunnerProcess::runBinary(std::move(argv), &r.err);
    return r;
}

struct BadOptions {
    const char* name;
    const char* args;
    const char* message;  // part of what the binary says on standard error
};

class RunnerRefuses : public ::testing::TestWithParam<BadOptions> {};

TEST_P(RunnerRefuses, WithStatusTwoAndSaysWhy) {
    const BinaryRun r = runBinary(GetParam().args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, RunnerRefuses,
    ::testing::Values(
        // An option's value never starts with "--": the value was forgotten.
        BadOptions{"ValueLooksLikeAnOption", "--headless --script - --settings --clock 5",
                   "--settings needs a value"},
        BadOptions{"LastOptionWithoutValue", "--headless --script - --scene", "--scene needs a value"},
        BadOptions{"ScriptIsAFolder", "--headless --script /tmp", "the script /tmp is a folder"},
        BadOptions{"ClockBeforeYearOne", "--headless --script - --clock -1", "--clock takes a whole number"},
        BadOptions{"ClockAfterYear9999", "--headless --script - --clock 3155378976000000000",
                   "--clock takes a whole number"},
        BadOptions{"ClockAtTheInt64Limit", "--headless --script - --clock 9223372036854775807",
                   "--clock takes a whole number"},
        BadOptions{"ClockBeyondInt64", "--headless --script - --clock 99999999999999999999",
                   "--clock takes a whole number"},
        BadOptions{"ClockNotANumber", "--headless --script - --clock soon", "--clock takes a whole number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunnerOptions, ClockAtTheEndsOfItsRangeRuns) {
    for (const char* ticks : {"0", "3155378975999999999"}) {
        std::string err;
        EXPECT_EQ(RunnerProcess::runScript("frames 30\nquit\n", {"--clock", ticks}, &err), 0) << ticks << err;
    }
}

int countStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

// A folder where the settings file should be: one log line, then the game plays on with defaults.
TEST(RunnerOptions, SettingsThatAreAFolderAreLoggedAndTheGamePlaysOn) {
    TempDir dir;
    const fs::path trace = dir.path() / "trace.jsonl";
    std::string err;
    EXPECT_EQ(RunnerProcess::runScript("frames 3\ntap LevelButton0\nwait 1\nquit\n",
                                       {"--settings", dir.path().string(), "--trace", trace.string()}, &err),
              0)
        << err;
    const auto lines = loggedLines(trace);
    EXPECT_EQ(countStartingWith(lines, "Settings: "), 1);
    EXPECT_EQ(countStartingWith(lines, "Settings: " + dir.path().string() + " is a folder"), 1);
}

// A script drives a window as it drives a headless run, and the run ends at its quit. A window's
// run does not wait for the scene's background loads, so the wait leaves them time on a busy machine.
TEST(RunnerOptions, AScriptDrivesAWindowToo) {
    TempDir dir;
    const fs::path dump = dir.path() / "dump.json";
    std::string err;
    EXPECT_EQ(RunnerProcess::runScript(
                  "frames 3\ntap LevelButton0\nwait 4\ndump " + dump.string() + "\nquit\n", {}, &err, false),
              0)
        << err;
    std::ifstream in(dump);
    ASSERT_TRUE(in) << "no dump written";
    EXPECT_EQ(nlohmann::json::parse(in)["scene"], "GameScene");
}

TEST(RunnerOptions, AnAssetsSettingsFileThatIsAFolderIsLoggedAndTheGamePlaysOn) {
    // The shipped assets, linked entry by entry, with a folder in place of settings.json.
    TempDir dir;
    const fs::path assets = dir.path() / "assets";
    fs::create_directories(assets / "settings.json");
    for (const auto& entry : fs::directory_iterator(builtAssets()))
        if (entry.path().filename() != "settings.json")
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    const fs::path trace = dir.path() / "trace.jsonl";
    std::string err;
    EXPECT_EQ(RunnerProcess::runScript("frames 3\ntap LevelButton0\nwait 1\nquit\n",
                                       {"--assets", assets.string(), "--trace", trace.string()}, &err),
              0)
        << err;
    EXPECT_EQ(countStartingWith(loggedLines(trace), "Settings: "), 1);
}

// What a run prints on standard error: only what a user needs (a warning) unless --verbose; the
// trace keeps every diagnostic line either way.
struct Terminal {
    const char* name;
    std::vector<std::string> args;
    bool badSettings;    // a settings file that cannot be read: a warning
    bool printsDebug;    // "on", "reset", the bursts' lines
    bool printsWarning;  // "Settings: ..."
};

class TerminalOutput : public ::testing::TestWithParam<Terminal> {};

TEST_P(TerminalOutput, DiagnosticLinesOnlyWithVerboseWarningsAlways) {
    const Terminal& c = GetParam();
    TempDir dir;
    const fs::path trace = dir.path() / "trace.jsonl";
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--trace", trace.string()});
    if (c.badSettings) {
        std::ofstream(dir.path() / "settings.json") << "{ not json";
        args.insert(args.end(), {"--settings", (dir.path() / "settings.json").string()});
    }
    std::string err;
    // A wrong answer and a right one: the log's chatter of a normal visit.
    ASSERT_EQ(RunnerProcess::runScript("frames 3\ntap LevelButton0\nframes 3\n"
                                       "tap GameBoards/ColorBoard/btn0\ntap GameBoards/ColorBoard/btn1\n"
                                       "tap GameBoards/ColorBoard/btn2\ntap GameBoards/ColorBoard/btn3\n"
                                       "wait 1\nquit\n",
                                       args, &err),
              0)
        << err;
    EXPECT_EQ(err.find("[tapalong] on\n") != std::string::npos, c.printsDebug) << err;
    EXPECT_EQ(err.find("(RecycleGameObject)") != std::string::npos, c.printsDebug) << err;
    EXPECT_EQ(err.find("[tapalong] Settings: ") != std::string::npos, c.printsWarning) << err;
    if (!c.printsDebug && !c.printsWarning) {
        EXPECT_EQ(err, "");
    }
    const auto lines = loggedLines(trace);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "on"), 1) << "the trace keeps the diagnostic lines";
    EXPECT_EQ(countStartingWith(lines, "Settings: "), c.badSettings ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, TerminalOutput,
                         ::testing::Values(Terminal{"Normal", {}, false, false, false},
                                           Terminal{"NormalWithAProblem", {}, true, false, true},
                                           Terminal{"Verbose", {"--verbose"}, false, true, false},
                                           Terminal{"VerboseWithAProblem", {"--verbose"}, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tl::test
