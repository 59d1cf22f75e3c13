// Brothers and sisters on one device: each child's own sticker book and progress, through the
// real game on one data folder.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"
#include "scenarios/Family.h"
#include "scenarios/RunnerProcess.h"
#include "support/OpenedStore.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// The same start time as the progress panel's test: its letters are known to vary.
constexpr const char* kClock = "639000000010000000";

using Spot = std::pair<long, long>;  // a sticker's place in hundredths of a world unit
Spot spot(double x, double y) {
    return {std::lround(x * 100), std::lround(y * 100)};
}

// The stickers of earlier visits that the sticker scene shows for `child`.
std::multiset<Spot> bookOf(const fs::path& data, int child) {
    RunnerProcess game(
        {"--data-dir", data.string(), "--scene", "StickerScene", "--child", std::to_string(child)});
    game.send("frames 1");
    const nlohmann::json d = game.dump();
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
    std::multiset<Spot> out;
    for (const auto& o : d["objects"])
        if (o["path"] == "Sticker" && o["active"]) out.insert(spot(o["position"][0], o["position"][1]));
    return out;
}

// One set of letters on the level screen: the question numbered `missAt` gets one wrong tap
// first. Then a sticker is put at (x, y) and the game goes back to the level screen. Returns the
// letter missed.
std::string playSet(RunnerProcess& game, const fs::path& trace, int missAt, float x, float y) {
    game.send("tap LevelButton1");
    game.send("frames 3");
    std::string missed;
    for (int q = 1; q <= 5; ++q) {
        const nlohmann::json d = game.dump();
        EXPECT_EQ(d["scene"], "GameScene");
        std::string spoken;
        for (const auto& e : readTrace(trace, "publish"))
            if (e["type"] == "QuestionAudio") spoken = e["data"][1];
        std::string right, wrong;
        for (int k = 0; k < 4; ++k) {
            const std::string path = "GameBoards/LettersBoard/btn" + std::to_string(k);
            (objectAt(d, path)["sprite"] == spoken ? right : wrong) = path;
        }
        if (q == missAt) {
            game.send("tap " + wrong);
            missed = spoken;
        } else {
            game.send("frames 1");
        }
        game.send("tap " + right);
        game.send(q < 5 ? "wait 3.1" : "wait 2.1");
    }
    EXPECT_EQ(game.dump()["scene"], "StickerScene");
    game.send("drag sticker1 " + std::to_string(x) + " " + std::to_string(y));
    game.send("wait 3.2");
    return missed;
}

// The chips of the progress panel's "Still tricky" row, as shown.
std::vector<std::string> trickyShown(const nlohmann::json& d) {
    std::vector<std::string> out;
    for (int i = 0; i < 8; ++i) {
        const auto& chip = objectAt(d, "ParentArea/Progress/ProgressPanel/Missed/Missed" + std::to_string(i));
        if (chip["activeInHierarchy"]) out.push_back(chip["text"]);
    }
    return out;
}

// Every row the first store keeps for the first child, with each value's type and exact bits.
std::vector<std::string> firstChildRows(const fs::path& data) {
    OpenedStore store(data);
    std::vector<std::string> rows;
    for (const char* table : {"prefs", "saves", "progress_answers", "progress_sets", "progress_recent"}) {
        const bool read =
            store.db->query(std::string("SELECT * FROM ") + table, {}, [&](const auto& columns) {
                std::string row = table;
                for (const StoreDatabase::Value& v : columns) {
                    if (const auto* i = std::get_if<int64_t>(&v))
                        row += " i" + std::to_string(*i);
                    else if (const auto* f = std::get_if<double>(&v))
                        row += " f" + std::to_string(std::bit_cast<uint64_t>(*f));
                    else
                        row += " s" + std::get<std::string>(v);
                }
                rows.push_back(row);
            });
        EXPECT_TRUE(read) << table;
    }
    return rows;
}

TEST(Family, EachChildHasTheirOwnBookAndProgressAndRemovingTheSecondKeepsTheFirst) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    ASSERT_TRUE(addChild(data, 1, "Mia"));

    const fs::path trace = dir.path() / "trace.jsonl";
    std::string firstMissed, secondMissed;
    {
        RunnerProcess game({"--data-dir", data.string(), "--trace", trace.string(), "--clock", kClock});
        game.send("frames 2");
        nlohmann::json d = game.dump();
        ASSERT_EQ(d["scene"], "WhoIsPlaying") << "two children: the game asks who is playing";
        EXPECT_EQ(objectAt(d, "WhoIsPlaying/ChildPicture0")["sprite"], "bear");
        EXPECT_EQ(objectAt(d, "WhoIsPlaying/ChildPicture1")["sprite"], "fox");
        EXPECT_EQ(objectAt(d, "WhoIsPlaying/ChildPicture1/NamePill/Name")["text"], "Mia");
        EXPECT_EQ(findObject(d, "WhoIsPlaying/ChildPicture0/NamePill"), nullptr)
            << "no name typed, none shown";

        game.send("tap ChildPicture0");
        game.send("frames 3");
        d = game.dump();
        ASSERT_EQ(d["scene"], "LevelScreen");
        EXPECT_TRUE(objectAt(d, "ChildButton")["activeInHierarchy"]);
        EXPECT_EQ(objectAt(d, "ChildButton")["sprite"], "bear");
        firstMissed = playSet(game, trace, 1, -5.0f, 2.5f);

        game.send("tap ChildButton");
        game.send("frames 3");
        ASSERT_EQ(game.dump()["scene"], "WhoIsPlaying");
        game.send("tap ChildPicture1");
        game.send("frames 3");
        EXPECT_EQ(objectAt(game.dump(), "ChildButton")["sprite"], "fox");
        secondMissed = playSet(game, trace, 3, 3.0f, 1.0f);
        ASSERT_FALSE(firstMissed.empty());
        ASSERT_NE(firstMissed, secondMissed) << "the two children should miss different letters";

        // The progress panel opens on the child playing and switches to the other.
        d = openProgress(game, "1980");
        const std::string panel = "ParentArea/Progress/ProgressPanel/";
        EXPECT_TRUE(objectAt(d, panel + "ChildSwitch")["activeInHierarchy"]);
        EXPECT_EQ(objectAt(d, panel + "ChildSwitch/ProgressChildPicture")["sprite"], "fox");
        EXPECT_EQ(objectAt(d, panel + "ChildSwitch/ChildName")["text"], "Mia");
        EXPECT_EQ(trickyShown(d), std::vector<std::string>{secondMissed + " \u00d71"});
        EXPECT_EQ(objectAt(d, panel + "Games/LettersRow/Sets")["text"], "1");
        // The practice switch is the shown child's.
        game.send("tap PracticeButton");
        game.send("frames 1");
        EXPECT_EQ(objectAt(game.dump(), panel + "PracticeButton/PracticeText")["text"], "On");
        game.send("tap NextChildButton");
        game.send("frames 1");
        d = game.dump();
        EXPECT_EQ(objectAt(d, panel + "PracticeButton/PracticeText")["text"], "Off");
        EXPECT_EQ(objectAt(d, panel + "ChildSwitch/ProgressChildPicture")["sprite"], "bear");
        EXPECT_EQ(trickyShown(d), std::vector<std::string>{firstMissed + " \u00d71"});
        EXPECT_EQ(objectAt(d, panel + "Games/LettersRow/Sets")["text"], "1");
        game.send("quit");
        ASSERT_EQ(game.finish(), 0);
    }

    // Each set counted for the rate prompt in the store of the child who played it.
    EXPECT_EQ(OpenedStore(data).prefs.getInt("rateSetsDone", 0), 1);
    EXPECT_EQ(OpenedStore(childStore(data, 1)).prefs.getInt("rateSetsDone", 0), 1);

    // A restart keeps both books, each child's own.
    EXPECT_EQ(bookOf(data, 0), (std::multiset<Spot>{spot(-5, 2.5)}));
    EXPECT_EQ(bookOf(data, 1), (std::multiset<Spot>{spot(3, 1)}));
    ASSERT_TRUE(fs::exists(childStore(data, 1) / StoreDatabase::kFileName));

    // Removing the second child asks once more, then deletes their store and nothing of the first's.
    const std::vector<std::string> before = firstChildRows(data);
    const std::string remove = openChildrenLines() +
                               "tap ChildEntry1\nframes 1\ntap RemoveChildButton\nframes 1\n"
                               "tap RemoveCancelButton\nframes 1\ntap RemoveChildButton\nframes 1\n"
                               "tap RemoveConfirmButton\nframes 1\ndump " +
                               (dir.path() / "removed.json").string() + "\nquit\n";
    std::string err;
    ASSERT_EQ(RunnerProcess::runScript(remove, {"--data-dir", data.string(), "--scene", "LevelScreen"}, &err),
              0)
        << err;
    EXPECT_FALSE(fs::exists(childStore(data, 1)));
    EXPECT_EQ(firstChildRows(data), before) << "the first child's rows, byte for byte";
    EXPECT_EQ(bookOf(data, 0), (std::multiset<Spot>{spot(-5, 2.5)}));
    {
        RunnerProcess game({"--data-dir", data.string()});
        game.send("frames 2");
        const nlohmann::json d = game.dump();
        EXPECT_EQ(d["scene"], "LevelScreen") << "one child again: the level screen comes first";
        EXPECT_FALSE(objectAt(d, "ChildButton")["activeInHierarchy"]);
        game.send("quit");
        EXPECT_EQ(game.finish(), 0);
    }
    EXPECT_EQ(RunnerProcess::runBinary(
                  {"--headless", "--script", "-", "--data-dir", data.string(), "--child", "1"}, &err),
              2);
    EXPECT_NE(err.find("no child 1"), std::string::npos) << err;
}

// A name typed on the on-screen letter keys, then on a physical keyboard, into the same field;
// the list and the level screen show the new child at once.
TEST(Family, ANameTypedOnTheLetterKeysAndTheKeyboard) {
    RunnerProcess game({"--scene", "LevelScreen"});
    std::istringstream lines(openChildrenLines());
    for (std::string line; std::getline(lines, line);) game.send(line);
    game.send("tap AddChildButton");
    game.send("frames 1");
    nlohmann::json d = game.dump();
    EXPECT_FALSE(objectAt(d, "ParentArea/Children/ChildEditor/RemoveChildButton")["activeInHierarchy"])
        << "nothing to remove while adding";
    for (const char* key :
         {"KeyM", "KeyI", "KeyA", "KeySpace", "KeyL", "KeyE", "KeyE", "KeyDelete", "KeyHyphen", "KeyA"})
        game.send(std::string("tap ") + key);
    game.send("type nn\u00eb");
    game.send("frames 1");
    EXPECT_EQ(objectAt(game.dump(), "ParentArea/Children/ChildEditor/ChildNameInput")["text"],
              "Mia Le-Ann\u00eb");
    game.send("tap PickPicture5");
    game.send("tap SaveChildButton");
    game.send("frames 1");
    d = game.dump();
    EXPECT_EQ(objectAt(d, "ParentArea/Children/ChildrenPanel/ChildEntry1")["sprite"], "duck");
    EXPECT_EQ(objectAt(d, "ParentArea/Children/ChildrenPanel/ChildEntry1/Name")["text"], "Mia Le-Ann\u00eb");
    EXPECT_TRUE(objectAt(d, "ChildButton")["activeInHierarchy"]) << "the child playing now has a picture";
    EXPECT_EQ(objectAt(d, "ChildButton")["sprite"], "bear");
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

// A data folder as a one-child family has it (the book's keys alone) opens on the level screen with
// every sticker, and the game adds nothing of the family to it.
TEST(Family, AOneChildDataFolderOpensAsBeforeWithEverySticker) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    std::multiset<Spot> placed;
    {
        OpenedStore store(data);
        ASSERT_TRUE(store.prefs.transaction([&] {
            store.prefs.setInt("numberOfStickers", 3);
            for (int i = 1; i <= 3; ++i) {
                const std::string n = std::to_string(i);
                store.prefs.setInt("savedStickerListNumber" + n, i);
                store.prefs.setFloat("savedSticker" + n + "x", -6.0f + 2.0f * static_cast<float>(i));
                store.prefs.setFloat("savedSticker" + n + "y", 1.5f);
                store.prefs.setFloat("savedSticker" + n + "z", 0.0f);
                placed.insert(spot(-6.0 + 2.0 * i, 1.5));
            }
        }));
    }
    {
        RunnerProcess game({"--data-dir", data.string()});
        game.send("frames 2");
        const nlohmann::json d = game.dump();
        EXPECT_EQ(d["scene"], "LevelScreen");
        EXPECT_FALSE(objectAt(d, "ChildButton")["activeInHierarchy"]);
        game.send("quit");
        EXPECT_EQ(game.finish(), 0);
    }
    EXPECT_EQ(bookOf(data, 0), placed);
    OpenedStore store(data);
    bool listed = false;
    store.db->query("SELECT 1 FROM sqlite_master WHERE name = 'children'", {},
                    [&](const auto&) { listed = true; });
    EXPECT_FALSE(listed) << "a one-child family's store gains no list of children";
    EXPECT_FALSE(fs::exists(data / "children"));
}

}  // namespace
}  // namespace tl::test
