#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/store/StoreDatabase.h"
#include "scenarios/Family.h"
#include "scenarios/RunnerProcess.h"
#include "support/BuildPaths.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// The game built with one game more in its table (tests/seventh: "Find the {name}!" over shape
// cards), played from a data folder that a family kept before the history knew games by name: the
// new game is on the level screen, the decider shows its board, its question is spoken, its
// answers are kept under its own name, and the progress panel has a row for it, while the
// mixed level's old sets stay the mixed level's.
TEST(SeventhGame, IsOnTheLevelScreenDecidedSpokenRecordedAndShownInProgress) {
    TempDir dir;
    const fs::path data = dir.path() / "data", trace = dir.path() / "trace.jsonl";
    fs::create_directories(data);
    fs::copy_file(fs::path(TAPALONG_SOURCE_DIR) / "tests/fixtures/history-layout1/tapalong.db",
                  data / "tapalong.db");
    RunnerProcess game(
        {"--data-dir", data.string(), "--trace", trace.string(), "--clock", "639000000000000000"},
        RunnerProcess::Display::Headless, builtSeventhGame());
    game.send("frames 2");
    nlohmann::json d = game.dump();
    ASSERT_EQ(d["scene"], "LevelScreen");
    // Thirteen cards: the eleven levels, the new game's (one star) and the mixed level last.
    const auto stars = [&](int level) {
        int n = 0;
        for (const auto& o : d["objects"])
            if (o["path"].get<std::string>().rfind("LevelButton" + std::to_string(level) + "/Star", 0) == 0)
                ++n;
        return n;
    };
    EXPECT_EQ(stars(11), 1);
    EXPECT_EQ(stars(12), 3);
    EXPECT_EQ(objectAt(d, "LevelButton12/Picture")["sprite"], "mixed");
    for (const auto& o : d["objects"]) EXPECT_NE(o["path"], "LevelButton13");

    game.send("tap LevelButton11");
    game.send("frames 3");
    std::string firstShape;
    for (int question = 1; question <= 5; ++question) {
        d = game.dump();
        ASSERT_EQ(d["scene"], "GameScene");
        for (const auto& o : d["objects"]) {
            const std::string path = o["path"];
            if (path.rfind("GameBoards/", 0) == 0 && path.find('/', 11) == std::string::npos) {
                EXPECT_EQ(o["activeInHierarchy"], path == "GameBoards/FindBoard") << path;
            }
        }
        const std::string caption = objectAt(d, "QuestionText")["text"];
        ASSERT_EQ(caption.rfind("Find the ", 0), 0u) << caption;
        const std::string shape = caption.substr(9, caption.size() - 10);
        std::string right;
        for (int k = 0; k < 4; ++k) {
            const auto& b = objectAt(d, "GameBoards/FindBoard/btn" + std::to_string(k));
            if (b["sprite"] == shape) right = b["path"];
        }
        ASSERT_FALSE(right.empty()) << shape << " is on the board";
        if (question == 1) {
            firstShape = shape;
            game.send("wait 1.5");  // the whole question said before the answer
        }
        game.send("tap " + right);
        game.send(question < 5 ? "wait 3.1" : "wait 2.1");
    }
    EXPECT_EQ(game.dump()["scene"], "StickerScene");
    game.send("frames 1");
    game.send("drag sticker2 -4.5 2.25");
    game.send("wait 3.2");
    ASSERT_EQ(game.dump()["scene"], "LevelScreen");

    // The grown-ups' panel, through the gate.
    d = openProgress(game, "1980");
    const std::string p = "ParentArea/Progress/ProgressPanel/Games/";
    ASSERT_TRUE(objectAt(d, "ParentArea/Progress/ProgressPanel")["activeInHierarchy"]);
    EXPECT_EQ(objectAt(d, p + "FindRow/Name")["text"], "Find it");
    EXPECT_EQ(objectAt(d, p + "FindRow/Sets")["text"], "1");
    EXPECT_EQ(objectAt(d, p + "FindRow/Questions")["text"], "5");
    EXPECT_EQ(objectAt(d, p + "MixedRow/Sets")["text"], "1") << "the kept mixed set is not the new game's";
    EXPECT_EQ(objectAt(d, p + "MixedRow/Questions")["text"], "5");
    EXPECT_EQ(objectAt(d, p + "ColorsRow/Sets")["text"], "2");
    // Listed after the app's games, the mixed level still last.
    const auto y = [&](const char* row) { return objectAt(d, p + row)["position"][1].get<double>(); };
    EXPECT_LT(y("FindRow"), y("SizesRow"));
    EXPECT_GT(y("FindRow"), y("MixedRow"));
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);

    // Decided and spoken: each question started the new game and said its words.
    int started = 0, said = 0;
    std::vector<std::string> clips;
    for (const auto& e : readTrace(trace)) {
        if (e["event"] == "publish" && e["type"] == "FindGame") ++started;
        if (e["event"] == "publish" && e["type"] == "QuestionAudio" && e["data"][0] == "FindGame") ++said;
        if (e["event"] == "audio" && e["source"] == "QuestionAudio" && e["action"] == "play")
            clips.push_back(e["clip"]);
        EXPECT_NE(e["event"], "unhandled") << e.dump();
    }
    EXPECT_EQ(started, 5);
    EXPECT_EQ(said, 5);
    ASSERT_GE(clips.size(), 2u);
    EXPECT_EQ(clips[0], "audio/questions/which-shape-is-a");
    EXPECT_EQ(clips[1], "audio/shapes/" + firstShape);

    // Recorded under its name, beside what the family kept.
    StoreDatabase db(data);
    std::map<std::string, int64_t> sets;
    db.query("SELECT game, SUM(sets) FROM progress_sets GROUP BY game", {},
             [&](const std::vector<StoreDatabase::Value>& row) {
                 sets[std::get<std::string>(row[0])] = StoreDatabase::asInt(row[1], -1);
             });
    EXPECT_EQ(sets, (std::map<std::string, int64_t>{
                        {"colors", 2}, {"different", 1}, {"find", 1}, {"mixed", 1}, {"sizes", 1}}));
    int64_t answered = -1;
    db.query(
        "SELECT SUM(answered) FROM progress_answers WHERE game = 'find'", {},
        [&](const std::vector<StoreDatabase::Value>& row) { answered = StoreDatabase::asInt(row[0], -1); });
    EXPECT_EQ(answered, 5);
}

}  // namespace
}  // namespace tl::test
