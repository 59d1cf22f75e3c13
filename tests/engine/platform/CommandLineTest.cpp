#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/CommandLine.h"
#include "support/TempDir.h"

namespace tl {
namespace {

ParsedCommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tapalong");
    return CommandLine::parse(static_cast<int>(args.size()), args.data());
}

struct Refused {
    const char* name;
    std::vector<const char*> args;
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
    const ParsedCommandLine p = parse({"--scene", "EngineDemo", "--help"});
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.exitStatus, 0);
    EXPECT_EQ(p.message.rfind("Usage: tapalong", 0), 0u);
}

TEST(CommandLine, ReadsEveryOption) {
    const ParsedCommandLine p =
        parse({"--headless", "--script", "-", "--trace", "t.jsonl", "--data-dir", "d", "--settings", "s.json",
               "--assets", "a", "--clock", "42", "--scene", "X", "--child", "5"});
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
    EXPECT_EQ(eo.clockStart, 42);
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
    EXPECT_FALSE(eo.clockStart);
    EXPECT_EQ(p.options->settingsFile(eo), std::filesystem::path("a") / "settings.json");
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
    const std::vector<Case> cases = {
        {"build", {"bin/assets", "share/tapalong/assets"}, "bin/assets"},
        {"installed", {"share/tapalong/assets"}, "share/tapalong/assets"},
        {"neither", {}, "bin/assets"},
        {"a file where the folder belongs", {}, "bin/assets"},
    };
    for (const Case& c : cases) {
        test::TempDir prefix;
        fs::create_directories(prefix.path() / "bin");
        for (const char* f : c.folders) fs::create_directories(prefix.path() / f);
        if (std::string(c.name) == "a file where the folder belongs") {
            fs::create_directories(prefix.path() / "share/tapalong");
            std::ofstream(prefix.path() / "share/tapalong/assets") << "x";
        }
        EXPECT_EQ(CommandLine::defaultAssets(prefix.path() / "bin", "../share/tapalong/assets"),
                  (prefix.path() / c.expected).lexically_normal())
            << c.name;
    }
}

}  // namespace
}  // namespace tl
