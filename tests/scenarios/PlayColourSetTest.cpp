#include <gtest/gtest.h>

#include <fstream>

#include "scenarios/RunnerProcess.h"

namespace tl::test {
namespace {

const nlohmann::json& object(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return o;
    throw std::runtime_error("no " + path + " in the dump");
}

std::string asked(const nlohmann::json& dump) {
    const std::string caption = object(dump, "QuestionText")["text"];
    const std::string prefix = "Which color is ";
    EXPECT_EQ(caption.rfind(prefix, 0), 0u) << caption;
    EXPECT_EQ(caption.back(), '?');
    return caption.substr(prefix.size(), caption.size() - prefix.size() - 1);
}

// The buttons on show and the picture each carries.
std::vector<std::pair<std::string, std::string>> board(const nlohmann::json& dump) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int k = 0; k < 4; ++k) {
        const auto& b = object(dump, "GameBoards/ColorBoard/btn" + std::to_string(k));
        if (b["activeInHierarchy"] && b["sprite"].is_string()) out.emplace_back(b["path"], b["sprite"]);
    }
    return out;
}

// A child's whole set, played over standard input by reading the screen from the dump.
TEST(PlayColourSet, FiveRightAnswersFromTheLevelScreenLeadToTheStickerScene) {
    TempDir dir;
    const auto tracePath = dir.path() / "trace.jsonl";
    RunnerProcess game({"--trace", tracePath.string(), "--clock", "639000000000000000"});
    game.send("frames 2");
    nlohmann::json d = game.dump();
    ASSERT_EQ(d["scene"], "LevelScreen");
    game.send("tap LevelButton0");
    game.send("frames 3");

    for (int question = 1; question <= 5; ++question) {
        d = game.dump();
        ASSERT_EQ(d["scene"], "GameScene");
        EXPECT_EQ(object(d, "ScoreText")["text"], std::to_string(question) + "/5");
        const std::string colour = asked(d);
        const auto shown = board(d);
        ASSERT_EQ(shown.size(), 4u);
        std::string right, wrong;
        int matches = 0;
        for (const auto& [path, sprite] : shown) {
            if (sprite == colour) {
                right = path;
                ++matches;
            } else {
                wrong = path;
            }
        }
        ASSERT_EQ(matches, 1) << "the asked colour is on the board exactly once";
        if (question == 2) {
            game.send("tap " + wrong);
            d = game.dump();
            EXPECT_EQ(object(d, "Mascot")["anim"], "No");
            EXPECT_EQ(object(d, "ScoreText")["text"], "2/5") << "a wrong answer leaves the progress";
        }
        game.send("tap " + right);
        d = game.dump();
        EXPECT_EQ(object(d, "Mascot")["anim"], "Yes");
        EXPECT_EQ(board(d).size(), 1u) << "only the right picture stays during the reward";
        EXPECT_EQ(object(d, "AudioFx")["clip"], "audio/fx/correct");
        game.send(question < 5 ? "wait 3.1" : "wait 2.1");
    }
    d = game.dump();
    EXPECT_EQ(d["scene"], "StickerScene");
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);

    std::ifstream in(tracePath);
    std::map<std::string, int> published;
    std::vector<std::string> spoken;
    bool stickerLoaded = false;
    for (std::string line; std::getline(in, line);) {
        const auto e = nlohmann::json::parse(line);
        if (e["event"] == "publish") ++published[e["type"]];
        if (e["event"] == "audio" && e["source"] == "QuestionAudio" && e["action"] == "play" &&
            e["clip"].is_string())
            spoken.push_back(e["clip"]);
        if (e["event"] == "scene" && e["name"] == "StickerScene" && e["phase"] == "loaded")
            stickerLoaded = true;
    }
    EXPECT_TRUE(stickerLoaded);
    EXPECT_EQ(published["ColorGame"], 5) << "no sixth question";
    EXPECT_EQ(published["OnCorrect"], 5);
    EXPECT_EQ(published["OnWrong"], 1);
    EXPECT_EQ(published["NegativeAudio"], 1);
    EXPECT_EQ(published["PositiveAudio"], 5);
    EXPECT_EQ(published["OnParticle"], 5);
    EXPECT_EQ(published["GameDecider"], 5) << "one held at the start and four after the rewards";
    EXPECT_EQ(published["PopButton"], 1);
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "audio/questions/which-color-is"), 5);
}

}  // namespace
}  // namespace tl::test
