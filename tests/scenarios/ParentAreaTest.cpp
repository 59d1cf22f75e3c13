#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/store/StoreDatabase.h"
#include "scenarios/RunnerProcess.h"
#include "support/OpenedStore.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// The one object of the dump with this name (the last part of its path).
const nlohmann::json& named(const nlohmann::json& dump, const std::string& name) {
    const nlohmann::json* found = nullptr;
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        if (path == name || (path.size() > name.size() && path.compare(path.size() - name.size() - 1,
                                                                       std::string::npos, "/" + name) == 0)) {
            if (found) throw std::runtime_error("two objects named " + name);
            found = &o;
        }
    }
    if (!found) throw std::runtime_error("no " + name + " in the dump");
    return *found;
}

TEST(ParentAreaScenario, MusicSwitchSurvivesARestart) {
    RunnerProcess first;
    first.send("frames 2");
    nlohmann::json d = first.dump();
    EXPECT_EQ(named(d, "MusicText")["text"], "On");
    EXPECT_EQ(named(d, "MusicManager")["playing"], true);
    first.send("tap SettingsButton");
    first.send("tap music");
    d = first.dump();
    EXPECT_EQ(named(d, "MusicText")["text"], "Off");
    EXPECT_EQ(named(d, "MusicManager")["playing"], false);

    // Committed at once: while the game still runs, the one SQLite file of its data directory
    // already holds the switch.
    const fs::path data = first.dir() / "data";
    {
        OpenedStore store(data);
        ASSERT_EQ(store.db->file(), data / "tapalong.db");
        EXPECT_EQ(StoreDatabase::asInt(store.db->get("saves", "musicCheck"), 0), 2);
    }
    ASSERT_EQ(first.finish(), 0);

    RunnerProcess again({"--data-dir", data.string()});
    again.send("frames 2");
    d = again.dump();
    EXPECT_EQ(named(d, "MusicText")["text"], "Off");
    EXPECT_EQ(named(d, "MusicManager")["playing"], false);
    again.send("tap SettingsButton");
    again.send("tap music");
    d = again.dump();
    EXPECT_EQ(named(d, "MusicText")["text"], "On");
    EXPECT_EQ(named(d, "MusicManager")["playing"], true);
    EXPECT_EQ(again.finish(), 0);
}

TEST(ParentAreaScenario, UnreadableSaveFileIsMovedAsideAndMusicStartsAfresh) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    std::ofstream(data / "tapalong.db") << "this is not a database, just some words that fill the header";
    RunnerProcess run({"--data-dir", data.string()});
    run.send("frames 2");
    const nlohmann::json d = run.dump();
    EXPECT_EQ(named(d, "MusicText")["text"], "On");
    EXPECT_EQ(named(d, "MusicManager")["playing"], true);
    EXPECT_EQ(run.finish(), 0);
    int aside = 0;
    for (const auto& f : fs::directory_iterator(data))
        aside += f.path().filename().string().rfind("tapalong.db.unreadable-", 0) == 0;
    EXPECT_EQ(aside, 1);
}

struct GateRun {
    const char* name;
    const char* year;
    bool opens;
    // Keyed on the gate's number pad and confirmed with its OK key, rather than typed: its digits
    // are keys, "D" is the delete key and "+" starts typing the rest on the keyboard.
    bool pad = false;
};

// The script lines that enter the run's year.
std::string enterYear(const GateRun& run) {
    if (!run.pad) return std::string("tap YearInput\ntype ") + run.year + "\ntap ConfirmButton\n";
    std::string lines;
    for (const char* c = run.year; *c; ++c) {
        if (*c == '+') {
            lines += std::string("type ") + (c + 1) + "\n";
            break;
        }
        lines += *c == 'D' ? std::string("tap GateKeyDelete\n") : std::string("tap GateKey") + *c + "\n";
    }
    return lines + "tap ConfirmButton\n";
}

class GateScenario : public ::testing::TestWithParam<GateRun> {};

// A grown-up taps the privacy button, enters a year and confirms.
TEST_P(GateScenario, PrivacyOpensOnlyForAGrownUpsYear) {
    TempDir dir;
    const fs::path trace = dir.path() / "trace.jsonl";
    const std::string script = std::string("frames 2\n") + "tap SettingsButton\n" + "tap privacy\n" +
                               enterYear(GetParam()) + "wait 1\n" + "dump " +
                               (dir.path() / "dump.json").string() + "\nquit\n";
    std::string err;
    ASSERT_EQ(RunnerProcess::runScript(
                  script, {"--trace", trace.string(), "--data-dir", (dir.path() / "data").string()}, &err),
              0)
        << err;
    const auto urls = readTrace(trace, "url");
    if (GetParam().opens) {
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0]["url"], "https://www.example.com/privacy-policy-tapalong/");
    } else {
        EXPECT_TRUE(urls.empty());
    }
    std::ifstream dumpFile(dir.path() / "dump.json");
    const nlohmann::json d = nlohmann::json::parse(dumpFile);
    EXPECT_EQ(named(d, "ParentGatePanel")["active"], false);
    EXPECT_EQ(named(d, "SettingsPanel")["active"], true);
    // Only a year out of range is logged as one; the rest shakes the panel without a word.
    const auto logged = loggedLines(trace);
    const bool wrongYear = std::find(logged.begin(), logged.end(), "Year Entered Wrong") != logged.end();
    const std::string entered = named(d, "YearInput")["text"];
    const bool fourDigits = entered.size() == 4 && std::all_of(entered.begin(), entered.end(),
                                                               [](char c) { return c >= '0' && c <= '9'; });
    EXPECT_EQ(wrongYear, !GetParam().opens && fourDigits) << entered;
}

INSTANTIATE_TEST_SUITE_P(Years, GateScenario,
                         ::testing::Values(GateRun{"GrownUp", "1980", true}, GateRun{"Child", "2021", false},
                                           GateRun{"NotAYear", "abcd", false},
                                           GateRun{"LeadingZero", "01980", false},
                                           GateRun{"PadGrownUp", "1980", true, true},
                                           GateRun{"PadChild", "2021", false, true},
                                           GateRun{"PadCorrected", "2021DDDD1980", true, true},
                                           GateRun{"PadCorrectedToAChild", "1980DD21", false, true},
                                           GateRun{"PadFiveDigits", "19805", false, true},
                                           GateRun{"PadThreeDigits", "198", false, true},
                                           GateRun{"PadThenKeyboard", "19+80", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SettingsRun {
    const char* name;
    const char* settings;
    const char* year;  // "" when the gate does not ask
    bool opens;
};

class SettingsScenario : public ::testing::TestWithParam<SettingsRun> {};

// The settings file decides the addresses, whether the gate asks and the grown-up ages, judged
// against the injected clock's year (1 June 2031, not today).
TEST_P(SettingsScenario, GateAndAddressesFollowTheSettingsFile) {
    const SettingsRun& c = GetParam();
    TempDir dir;
    const fs::path trace = dir.path() / "trace.jsonl", settings = dir.path() / "settings.json";
    std::ofstream(settings) << c.settings;
    std::string script = "frames 2\ntap SettingsButton\ntap privacy\n";
    if (*c.year) script += std::string("type ") + c.year + "\ntap ConfirmButton\n";
    script += "wait 1\nquit\n";
    std::string err;
    ASSERT_EQ(RunnerProcess::runScript(script,
                                       {"--trace", trace.string(), "--settings", settings.string(), "--clock",
                                        "640736352000000000", "--data-dir", (dir.path() / "data").string()},
                                       &err),
              0)
        << err;
    const auto urls = readTrace(trace, "url");
    if (c.opens) {
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0]["url"], "https://privacy.example.org/privacy-policy-tapalong/");
    } else {
        EXPECT_TRUE(urls.empty());
    }
}

constexpr const char* kAges =
    R"({"privacySite": "https://privacy.example.org/", "gateYoungestAge": 30, "gateOldestAge": 40})";

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsScenario,
    ::testing::Values(
        SettingsRun{"GateOff",
                    R"({"AndroidParentGate": false, "privacySite": "https://privacy.example.org"})", "",
                    true},
        SettingsRun{"Thirty", kAges, "2001", true}, SettingsRun{"Forty", kAges, "1991", true},
        SettingsRun{"TwentyNine", kAges, "2002", false}, SettingsRun{"FortyOne", kAges, "1990", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A child tapping everywhere, first on an open settings panel (which also brings up the gate
// and taps its buttons with whatever is in the field), then all over the level screen, opens
// nothing.
TEST(ParentAreaScenario, TapsAllOverOpenNothing) {
    TempDir dir;
    const fs::path trace = dir.path() / "trace.jsonl";
    std::string script = "frames 2\ntap 1851 70\n";  // the gear in the top right corner
    for (int y = 60; y < 1080; y += 120)
        for (int x = 60; x < 1920; x += 120)
            script += "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
    script += "wait 1\n";
    for (int y = 60; y < 1080; y += 200)
        for (int x = 60; x < 1920; x += 200)
            script += "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
    script += "wait 1\nquit\n";
    std::string err;
    ASSERT_EQ(RunnerProcess::runScript(
                  script, {"--trace", trace.string(), "--data-dir", (dir.path() / "data").string()}, &err),
              0)
        << err;
    EXPECT_TRUE(readTrace(trace, "url").empty());
    // The taps did reach the panels: the gate was asked and refused.
    int gate = 0, shakes = 0;
    for (const auto& e : readTrace(trace, "publish")) {
        gate += e["type"] == "PARENTGATE";
        shakes += e["type"] == "OnShakeParent";
    }
    EXPECT_GT(gate, 0);
    EXPECT_GT(shakes, 0);
}

}  // namespace
}  // namespace tl::test
