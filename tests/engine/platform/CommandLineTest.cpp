/*
 * Checks how command-line arguments become options, or a message with an exit status, and how the
 * cache, assets and settings paths are chosen. Most tests go through one helper that puts a
 * program name in front of the arguments, as a real argv has. A parse that yields no options
 * carries its text in the message and its status beside it: 2 for a refusal, 0 for help and
 * version. The path tests pass environment values and folders in as arguments, so they don't
 * depend on the machine's own variables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/CommandLine.h"
#include "support/TempDir.h"

namespace tl {
namespace {

// Takes the list by value, so the insertion changes only this copy. The count passed on includes
// the program name: {"--help"} arrives as two arguments.
ParsedCommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tapalong");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), {"Tapalong", "tapalong"});
}

// One refused command line. The name becomes the test's suffix through the generator below, so it
// must be unique and hold only letters, digits or underscores, as GoogleTest requires.
struct Refused {
    const char* name;
    std::vector<const char*> args;
    // A fragment looked up anywhere in the message, so "--clock takes" leaves the rest of the
    // wording free.
    const char* message;
};

class CommandLineRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(CommandLineRefuses, WithStatusTwoTheReasonAndTheUsage) {
    const ParsedCommandLine p = parse(GetParam().args);
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.exitStatus, 2);
    EXPECT_NE(p.message.find(GetParam().message), std::string::npos) << p.message;
    EXPECT_NE(p.message.find("Usage: tapalong"), std::string::npos);
}

// A following option is not swallowed as a value: "--data-dir --headless" reports the missing
// value. "-1" does count as a value and fails the later check with "takes" instead. Numbers must
// be digits to the end, so "12s" and "1a" fail. 9223372036854775808 is one more than a signed
// 64-bit integer holds, while 3155378976000000000 fits and is still refused. For --child, 6 is
// already too high; 5 is accepted in ReadsEveryOption.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRefuses,
    ::testing::Values(Refused{"Unknown", {"--bogus"}, "unknown option --bogus"},
                      Refused{"HeadlessWithoutScript", {"--headless"}, "--headless needs --script"},
                      Refused{"MissingValue", {"--trace"}, "--trace needs a value"},
                      Refused{"ValueIsAnOption", {"--data-dir", "--headless"}, "--data-dir needs a value"},
                      Refused{"ClockNegative", {"--clock", "-1"}, "--clock takes"},
                      Refused{"ClockPastYear9999", {"--clock", "3155378976000000000"}, "--clock takes"},
                      Refused{"ClockWithUnits", {"--clock", "12s"}, "--clock takes"},
                      Refused{"ClockBeyondInt64", {"--clock", "9223372036854775808"}, "--clock takes"},
                      Refused{"ChildBeyondSix", {"--child", "6"}, "--child takes"},
                      Refused{"ChildNotANumber", {"--child", "1a"}, "--child takes"},
                      Refused{"ChildNegative", {"--child", "-1"}, "--child takes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, HelpIsStatusZeroWithTheUsage) {
    // Help wins even when another valid option comes before it.
    const ParsedCommandLine p = parse({"--scene", "EngineDemo", "--help"});
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.exitStatus, 0);
    // rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(p.message.rfind("Usage: tapalong", 0), 0u);
}

TEST(CommandLine, VersionIsStatusZeroWithTheNameAndVersion) {
    const ParsedCommandLine p = parse({"--version"});
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.exitStatus, 0);
    EXPECT_EQ(p.message, std::string("tapalong ") + TAPALONG_TEST_VERSION + "\n");
}

// The help names every option the parser takes and every line a script may hold.
TEST(CommandLine, HelpNamesEveryOptionAndScriptLine) {
    const std::string help = parse({"--help"}).message;
    // This list is kept by hand: a new option or script line is covered only once its word is
    // added here.
    for (const char* word : {"--headless",
                             "--script",
                             "--trace",
                             "--data-dir",
                             "--cache-dir",
                             "--settings",
                             "--assets",
                             "--clock",
                             "--scene",
                             "--child",
                             "--verbose",
                             "--version",
                             "--help",
                             "frames N",
                             "wait S",
                             "tap PATH",
                             "tap X Y",
                             "drag PATH X Y",
                             "type TEXT",
                             "window W H",
                             "finger down|move|up X Y",
                             "mouse down|move|up X Y",
                             "screenshot FILE",
                             "dump [FILE]",
                             "quit"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(CommandLine, ReadsEveryOption) {
    // A lone "-" is accepted as the value of --script, although it begins with a dash.
    const ParsedCommandLine p =
        parse({"--headless", "--script", "-", "--trace", "t.jsonl", "--data-dir", "d", "--settings", "s.json",
               "--assets", "a", "--clock", "42", "--scene", "X", "--cache-dir", "c", "--child", "5"});
    // Must stop the test here, since the next line dereferences the options.
    ASSERT_TRUE(p.options) << p.message;
    const CommandLine& c = *p.options;
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.script, "-");
    EXPECT_EQ(c.trace, "t.jsonl");
    EXPECT_EQ(c.scene, "X");
    EXPECT_EQ(c.clock, 42);
    EXPECT_EQ(c.child, 5);
    const EngineOptions eo = c.engineOptions();
    EXPECT_EQ(eo.assets, "a");
    EXPECT_EQ(eo.dataDir, "d");
    EXPECT_EQ(eo.cacheDir, "c");
    EXPECT_EQ(eo.clockStart, 42);
    // An explicit --settings is returned as given; without one the path is built from the engine
    // options' assets folder, as the next test shows.
    EXPECT_EQ(c.settingsFile(eo), "s.json");
    EXPECT_TRUE(eo.waitForBackgroundLoads);
    EXPECT_FALSE(eo.paceFrames) << "headless runs never wait for frame deadlines";
}

TEST(CommandLine, AWindowPacesItsFramesAndReadsTheAssetsSettings) {
    const ParsedCommandLine p = parse({"--assets", "a", "--data-dir", "d"});
    ASSERT_TRUE(p.options) << p.message;
    const EngineOptions eo = p.options->engineOptions();
    EXPECT_TRUE(eo.paceFrames);
    EXPECT_FALSE(eo.waitForBackgroundLoads);
    // Without --clock the start is empty, which differs from a clock of 0.
    EXPECT_FALSE(eo.clockStart);
    EXPECT_EQ(p.options->settingsFile(eo), std::filesystem::path("a") / "settings.json");
}

TEST(CommandLine, TheCacheGoesUnderTheUsersCacheFolder) {
    // A null pointer stands for a variable that is not set.
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An absolute XDG folder wins over home. Null, empty and relative ones all fall back to .cache
    // under home, and with no usable home either the result is an empty path.
    for (const Case& c :
         {Case{"/x/cache", "/home/a", "/x/cache/tapalong"},
          Case{nullptr, "/home/a", "/home/a/.cache/tapalong"}, Case{"", "/home/a", "/home/a/.cache/tapalong"},
          Case{"relative/cache", "/home/a", "/home/a/.cache/tapalong"},  // XDG ignores it
          Case{nullptr, nullptr, ""}, Case{nullptr, "", ""}})
        EXPECT_EQ(CommandLine::defaultCacheDir(c.xdg, c.home, "tapalong"), std::filesystem::path(c.expected))
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

// The engine knows no app: the help, the version, a refusal and the folders carry the name it is given.
TEST(CommandLine, TheAppsNameIsTheOneItGives) {
    const AppName other{"Other Game", "othergame"};
    const char* const help[] = {"othergame", "--help"};
    const std::string usage = CommandLine::parse(2, help, other).message;
    EXPECT_EQ(usage.rfind("Usage: othergame [options]\n  Plays Other Game in a window", 0), 0u) << usage;
    // The match includes the line break and the indentation, so rewrapping the help text breaks
    // it.
    EXPECT_NE(usage.find("$XDG_DATA_HOME/Other Game/\n                      othergame, else "
                         "~/.local/share/Other Game/othergame"),
              std::string::npos)
        << usage;
    // Leaving off the first letter catches both "Tapalong" and "tapalong".
    EXPECT_EQ(usage.find("apalong"), std::string::npos) << usage;
    const char* const version[] = {"othergame", "--version"};
    EXPECT_EQ(CommandLine::parse(2, version, other).message,
              std::string("othergame ") + TAPALONG_TEST_VERSION + "\n");
    const char* const wrong[] = {"othergame", "--bogus"};
    EXPECT_EQ(CommandLine::parse(2, wrong, other).message.rfind("othergame: unknown option --bogus", 0), 0u);
    EXPECT_EQ(CommandLine::defaultCacheDir(nullptr, "/home/a", other.command), "/home/a/.cache/othergame");
}

// A binary run from the build finds the assets beside it; an installed one (prefix/bin) those in
// prefix/share/tapalong; with neither, the folder beside it is named, to be reported missing.
TEST(CommandLine, DefaultAssetsBesideTheBinaryElseTheInstalledOnes) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::vector<const char*> folders;  // made below the prefix
        const char* expected;              // relative to the prefix
    };
    // The first case has both folders, which proves that the one beside the binary is preferred.
    // The last puts a plain file at the installed path, so a check for mere existence would choose
    // it wrongly.
    const std::vector<Case> cases = {
        {"build", {"bin/assets", "share/tapalong/assets"}, "bin/assets"},
        {"installed", {"share/tapalong/assets"}, "share/tapalong/assets"},
        {"neither", {}, "bin/assets"},
        {"a file where the folder belongs", {}, "bin/assets"},
    };
    for (const Case& c : cases) {
        // A new prefix for each case keeps one case's folders from deciding the next.
        test::TempDir prefix;
        fs::create_directories(prefix.path() / "bin");
        for (const char* f : c.folders) fs::create_directories(prefix.path() / f);
        // Tied to the case's name by its text: change both together, or the file is never made.
        if (std::string(c.name) == "a file where the folder belongs") {
            fs::create_directories(prefix.path() / "share/tapalong");
            // The unnamed stream closes at the end of this statement, so the file is on disk
            // before the lookup.
            std::ofstream(prefix.path() / "share/tapalong/assets") << "x";
        }
        // Paths compare by their text, not by what they point to, so the result must already be
        // normalised: bin/../share/tapalong/assets has to come back as share/tapalong/assets below
        // the prefix.
        EXPECT_EQ(CommandLine::defaultAssets(prefix.path() / "bin", "../share/tapalong/assets"),
                  (prefix.path() / c.expected).lexically_normal())
            << c.name;
    }
}

}  // namespace
}  // namespace tl
