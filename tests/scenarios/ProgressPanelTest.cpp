#include <gtest/gtest.h>

#include <map>

#include "scenarios/Family.h"
#include "scenarios/RunnerProcess.h"

namespace tl::test {
namespace {

// A start time whose draws ask D at least twice in the first set of letters and G in the second;
// the questions do not depend on the taps (a wrong tap takes the frame a pause would).
constexpr const char* kClock = "639000000010000000";

// An object of the panel by its path below it; "" is the panel itself.
const nlohmann::json& inPanel(const nlohmann::json& dump, const std::string& path) {
    const std::string panel = "ParentArea/Progress/ProgressPanel";
    return objectAt(dump, path.empty() ? panel : panel + "/" + path);
}
std::string text(const nlohmann::json& dump, const std::string& path) {
    return inPanel(dump, path)["text"];
}
bool shown(const nlohmann::json& dump, const std::string& path) {
    return inPanel(dump, path)["activeInHierarchy"];
}

// What the panel shows, in the terms a grown-up reads it.
struct Shown {
    std::string sets, questions, firstTry, today;
    std::vector<std::string> missed;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) {
    *os << "sets " << s.sets << ", questions " << s.questions << ", first try " << s.firstTry << ", today "
        << s.today << ", missed:";
    for (const auto& m : s.missed) *os << " " << m;
}

Shown lettersFigures(const nlohmann::json& d) {
    Shown s{text(d, "Games/LettersRow/Sets"),
            text(d, "Games/LettersRow/Questions"),
            text(d, "Games/LettersRow/FirstTry"),
            text(d, "Days/Count13"),
            {}};
    for (int i = 0; i < 8; ++i)
        if (shown(d, "Missed/Missed" + std::to_string(i)))
            s.missed.push_back(text(d, "Missed/Missed" + std::to_string(i)));
    return s;
}

// Two sets of letters with known mistakes (D missed at the first tap twice, G once), then the
// grown-up's corner: the figures behind the gate, again in a new process, cleared, the practice
// switch kept, and nothing opened for a child's year.
TEST(ProgressPanel, TwoSetsWithKnownMistakesShowBehindTheGateAndClear) {
    TempDir dir;
    const auto tracePath = dir.path() / "trace.jsonl";
    RunnerProcess game({"--trace", tracePath.string(), "--clock", kClock});
    game.send("frames 2");
    std::map<std::string, int> missed;  // what this child got wrong at the first tap
    int questions = 0;
    for (const char* level : {"LevelButton1", "LevelButton6"}) {
        game.send(std::string("tap ") + level);
        game.send("frames 3");
        for (int q = 1; q <= 5; ++q) {
            nlohmann::json d = game.dump();
            ASSERT_EQ(d["scene"], "GameScene");
            std::string spoken;
            for (const auto& e : readTrace(tracePath))
                if (e["event"] == "publish" && e["type"] == "QuestionAudio") spoken = e["data"][1];
            std::string right, wrong;
            for (int k = 0; k < 4; ++k) {
                const std::string path = "GameBoards/LettersBoard/btn" + std::to_string(k);
                (objectAt(d, path)["sprite"] == spoken ? right : wrong) = path;
            }
            ASSERT_FALSE(right.empty()) << spoken;
            const bool miss = (spoken == "D" && missed["D"] < 2) || (spoken == "G" && missed["G"] < 1);
            // The same number of frames either way, so the questions that follow do not depend on it.
            game.send(miss ? "tap " + wrong : "frames 1");
            if (miss) ++missed[spoken];
            game.send("tap " + right);
            ++questions;
            game.send(q < 5 ? "wait 3.1" : "wait 2.1");
        }
        ASSERT_EQ(game.dump()["scene"], "StickerScene");
        game.send("tap HomeButton");
        game.send("frames 3");
    }
    ASSERT_EQ(missed["D"], 2) << "this clock no longer asks D twice in the first set; choose another";
    ASSERT_EQ(missed["G"], 1) << "this clock no longer asks G in the second set; choose another";

    const Shown want{"2", "10", "70%", "10", {"D \u00d72", "G \u00d71"}};
    nlohmann::json d = openProgress(game, "1980");
    ASSERT_TRUE(shown(d, "")) << "a grown-up's year opens the panel";
    EXPECT_FALSE(objectAt(d, "ParentArea/SettingsPanel")["activeInHierarchy"]);
    EXPECT_EQ(lettersFigures(d), want);
    EXPECT_EQ(text(d, "Games/ColorsRow/Questions"), "0");
    EXPECT_EQ(text(d, "PracticeButton/PracticeText"), "Off");
    game.send("quit");
    ASSERT_EQ(game.finish(), 0);

    const std::vector<std::string> onTheSameData{"--data-dir", (game.dir() / "data").string(), "--clock",
                                                 kClock};
    {
        RunnerProcess later(onTheSameData);
        later.send("frames 2");
        d = openProgress(later, "1980");
        EXPECT_EQ(lettersFigures(d), want) << "a new process shows the same";
        // "Clear history" asks once more; keeping it changes nothing, deleting empties the panel.
        later.send("tap ClearHistoryButton");
        later.send("frames 1");
        d = later.dump();
        EXPECT_TRUE(shown(d, "ClearConfirm"));
        later.send("tap ClearCancelButton");
        later.send("frames 1");
        d = later.dump();
        EXPECT_FALSE(shown(d, "ClearConfirm"));
        EXPECT_EQ(lettersFigures(d), want);
        later.send("tap ClearHistoryButton");
        later.send("frames 1");
        later.send("tap ClearConfirmButton");
        later.send("frames 1");
        d = later.dump();
        EXPECT_EQ(lettersFigures(d), (Shown{"0", "0", "\u2013", "", {}}));
        EXPECT_TRUE(shown(d, "Missed/None"));
        later.send("tap PracticeButton");
        later.send("frames 1");
        EXPECT_EQ(text(later.dump(), "PracticeButton/PracticeText"), "On");
        later.send("quit");
        ASSERT_EQ(later.finish(), 0);
    }
    {
        // A child's year opens nothing; the cleared history stays cleared.
        RunnerProcess child(onTheSameData);
        child.send("frames 2");
        d = openProgress(child, "2020");
        EXPECT_FALSE(shown(d, ""));
        child.send("wait 1");
        d = child.dump();
        EXPECT_FALSE(shown(d, ""));
        EXPECT_FALSE(objectAt(d, "ParentArea/ParentGate/ParentGatePanel")["activeInHierarchy"]);
        d = openProgress(child, "1980");
        EXPECT_EQ(lettersFigures(d), (Shown{"0", "0", "\u2013", "", {}}));
        EXPECT_EQ(text(d, "PracticeButton/PracticeText"), "On") << "the practice switch is kept";
        child.send("tap CloseProgress");
        child.send("frames 1");
        d = child.dump();
        EXPECT_FALSE(shown(d, ""));
        EXPECT_TRUE(objectAt(d, "ParentArea/SettingsPanel")["activeInHierarchy"]) << "back to the settings";
        child.send("quit");
        ASSERT_EQ(child.finish(), 0);
    }
}

}  // namespace
}  // namespace tl::test
