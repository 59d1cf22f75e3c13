/*
 * Drives the game as a separate process with text commands, plays whole sets of five questions and
 * checks the outcome. For each question a JSON dump supplies the scene, caption and buttons,
 * helpers turn these into the path of the right button, and that path goes back as a tap. A dump
 * is a snapshot, so it has to be taken again after a command before new state can be checked. The
 * trace gives the totals of published messages at the end, and in the parameterised test also the
 * spoken question during play. Both tests tap one wrong answer, at question 2, and their expected
 * counts depend on it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "scenarios/RunnerProcess.h"

namespace tl::test {
namespace {

// Strips the fixed words and the question mark to leave the colour. "Which color is red?" has 19
// characters and the prefix 15, so substr(15, 3) gives "red". The result is compared directly with
// sprite names.
std::string asked(const nlohmann::json& dump) {
    const std::string caption = objectAt(dump, "QuestionText")["text"];
    const std::string prefix = "Which color is ";
    EXPECT_EQ(caption.rfind(prefix, 0), 0u) << caption;
    EXPECT_EQ(caption.back(), '?');
    return caption.substr(prefix.size(), caption.size() - prefix.size() - 1);
}

// The buttons on show and the picture each carries.
std::vector<std::pair<std::string, std::string>> board(const nlohmann::json& dump) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int k = 0; k < 4; ++k) {
        const auto& b = objectAt(dump, "GameBoards/ColorBoard/btn" + std::to_string(k));
        // A button that is hidden or has no picture is left out, so the size of the result is the
        // number of answers on show: four while a question is open, one during the reward.
        if (b["activeInHierarchy"] && b["sprite"].is_string()) out.emplace_back(b["path"], b["sprite"]);
    }
    return out;
}

// A child's whole set, played over standard input by reading the screen from the dump.
TEST(PlayColourSet, FiveRightAnswersFromTheLevelScreenLeadToTheStickerScene) {
    TempDir dir;
    const auto tracePath = dir.path() / "trace.jsonl";
    // The clock is fixed so that the run does not depend on the time of day it is started.
    RunnerProcess game({"--trace", tracePath.string(), "--clock", "639000000000000000"});
    game.send("frames 2");
    nlohmann::json d = game.dump();
    ASSERT_EQ(d["scene"], "LevelScreen");
    game.send("tap LevelButton0");
    game.send("frames 3");

    for (int question = 1; question <= 5; ++question) {
        d = game.dump();
        ASSERT_EQ(d["scene"], "GameScene");
        // The score text counts the question being asked, not the answers given: it reads "1/5"
        // before the first tap.
        EXPECT_EQ(objectAt(d, "ScoreText")["text"], std::to_string(question) + "/5");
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
        // Without exactly one match, right would be empty or merely the last match, and the taps
        // below would prove nothing.
        ASSERT_EQ(matches, 1) << "the asked colour is on the board exactly once";
        if (question == 2) {
            game.send("tap " + wrong);
            d = game.dump();
            EXPECT_EQ(objectAt(d, "Mascot")["anim"], "No");
            EXPECT_EQ(objectAt(d, "ScoreText")["text"], "2/5") << "a wrong answer leaves the progress";
        }
        // The wrong tap leaves the question open, so the button found before it is still the one
        // to tap.
        game.send("tap " + right);
        d = game.dump();
        EXPECT_EQ(objectAt(d, "Mascot")["anim"], "Yes");
        EXPECT_EQ(board(d).size(), 1u) << "only the right picture stays during the reward";
        EXPECT_EQ(objectAt(d, "AudioFx")["clip"], "audio/fx/correct");
        // The first four rewards lead to another question and the fifth to the sticker scene,
        // which is due after a shorter wait.
        game.send(question < 5 ? "wait 3.1" : "wait 2.1");
    }
    d = game.dump();
    EXPECT_EQ(d["scene"], "StickerScene");

    // The reward: a sticker dragged up into the book, then back to the level screen 3 s later.
    game.send("frames 1");
    d = game.dump();
    const int chosen = objectAt(d, "sticker2")["spriteNumber"];
    EXPECT_GE(chosen, 1);
    game.send("drag sticker2 -4.5 2.25");
    d = game.dump();
    // Both coordinates are exact in binary, so they can be compared without a tolerance. The outer
    // parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(objectAt(d, "sticker2")["position"], (nlohmann::json{-4.5, 2.25, 0.0}));
    EXPECT_EQ(objectAt(d, "Mascot")["anim"], "Yes");
    EXPECT_EQ(objectAt(d, "AudioFx")["clip"], "audio/fx/correct");
    // The two waits bracket the 3 s delay: at 2.9 s the sticker scene must still be there, at 3.1
    // s it must be gone.
    game.send("wait 2.9");
    EXPECT_EQ(game.dump()["scene"], "StickerScene");
    game.send("wait 0.2");
    EXPECT_EQ(game.dump()["scene"], "LevelScreen");
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);

    // The next visit, in a new process on the same data: the sticker is in the book where it was put.
    RunnerProcess later({"--data-dir", (game.dir() / "data").string(), "--scene", "StickerScene"});
    later.send("frames 1");
    const nlohmann::json book = later.dump();
    int shown = 0;
    for (const auto& o : book["objects"]) {
        // In the book the placed sticker has the path "Sticker", not "sticker2" as when it was
        // dragged. Inactive objects of that name are passed over, and the count below makes sure
        // that one was really checked.
        if (o["path"] != "Sticker" || !o["active"]) continue;
        ++shown;
        EXPECT_EQ(o["position"], (nlohmann::json{-4.5, 2.25, 0.0}));
        // d still holds the dump taken just after the drag, because the later scene checks did not
        // store theirs.
        EXPECT_EQ(o["sprite"], objectAt(d, "sticker2")["sprite"]);
    }
    EXPECT_EQ(shown, 1);
    later.send("quit");
    EXPECT_EQ(later.finish(), 0);

    std::map<std::string, int> published;
    std::vector<std::string> spoken;
    bool stickerLoaded = false;
    for (const auto& e : readTrace(tracePath)) {
        // A type that was never published reads as 0 from the map, so a missing message fails its
        // count below.
        if (e["event"] == "publish") ++published[e["type"]];
        if (e["event"] == "audio" && e["source"] == "QuestionAudio" && e["action"] == "play" &&
            e["clip"].is_string())
            spoken.push_back(e["clip"]);
        if (e["event"] == "scene" && e["name"] == "StickerScene" && e["phase"] == "loaded")
            stickerLoaded = true;
    }
    EXPECT_TRUE(stickerLoaded);
    EXPECT_EQ(published["ColorGame"], 5) << "no sixth question";
    EXPECT_EQ(published["OnCorrect"], 6) << "five right answers and the sticker";
    EXPECT_EQ(published["OnWrong"], 1);
    EXPECT_EQ(published["NegativeAudio"], 1);
    EXPECT_EQ(published["PositiveAudio"], 5);
    EXPECT_EQ(published["OnParticle"], 6);
    EXPECT_EQ(published["GameDecider"], 5) << "one held at the start and four after the rewards";
    EXPECT_EQ(published["PopButton"], 1);
    // One play per question: the wrong tap at question 2 does not repeat the spoken words.
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "audio/questions/which-color-is"), 5);
}

// The board on show, by name.
std::string activeBoard(const nlohmann::json& dump) {
    std::string found;
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        // "GameBoards/" is 11 characters long, so a further slash from there on means a child of a
        // board. "GameBoards/ColorBoard" passes and gives "ColorBoard";
        // "GameBoards/ColorBoard/btn0" does not. With no board on show the result is empty, which
        // rightButton reports as a failure.
        if (path.rfind("GameBoards/", 0) == 0 && path.find('/', 11) == std::string::npos &&
            o["activeInHierarchy"]) {
            EXPECT_TRUE(found.empty()) << "two boards on show: " << found << " and " << path;
            found = path.substr(11);
        }
    }
    return found;
}

// The answer button to tap, found as a child would: by the caption and the pictures, and for
// the letters and numbers, which the caption does not name, by what the spoken question asks.
std::string rightButton(const nlohmann::json& dump, const std::string& board, const std::string& spoken) {
    const std::string caption = objectAt(dump, "QuestionText")["text"];
    std::map<std::string, std::vector<std::string>> bySprite;  // sprite -> buttons showing it
    // Scanning the objects, instead of asking for each path, lets a board with fewer than four
    // buttons, such as the size board, use the same loop.
    for (int k = 0; k < 4; ++k)
        for (const auto& o : dump["objects"])
            if (o["path"] == "GameBoards/" + board + "/btn" + std::to_string(k) && o["activeInHierarchy"] &&
                o["sprite"].is_string())
                bySprite[o["sprite"]].push_back(o["path"]);
    // Looking up an unknown sprite adds an empty list, which fails the count and gives an empty
    // path; the caller stops on that.
    const auto only = [&](const std::string& sprite) {
        EXPECT_EQ(bySprite[sprite].size(), 1u) << board << ": '" << sprite << "' shown once";
        return bySprite[sprite].empty() ? std::string() : bySprite[sprite].front();
    };
    // Cuts out the word between the given opening and the final question mark: "Which is bigger?"
    // with "Which is " gives substr(9, 6), "bigger".
    const auto between = [&](const std::string& before) {
        EXPECT_EQ(caption.rfind(before, 0), 0u) << caption;
        return caption.substr(before.size(), caption.size() - before.size() - 1);
    };
    if (board == "ColorBoard") return only(between("Which color is "));
    if (board == "ShapesBoard") return only(between("Which shape is a "));
    if (board == "LettersBoard") {
        EXPECT_EQ(caption, "Which letter is ...?");
        return only(spoken);
    }
    if (board == "NumberBoard") {
        EXPECT_EQ(caption, "Which number is ...?");
        return only(spoken);
    }
    if (board == "DifferentBoard") {
        EXPECT_EQ(caption, "Which one is different?");
        EXPECT_EQ(bySprite.size(), 2u);
        // The odd one out is the picture that a single button shows, for example one against
        // three. If no picture stands alone, the result is empty.
        for (const auto& [sprite, buttons] : bySprite)
            if (buttons.size() == 1) return buttons.front();
        return "";
    }
    if (board == "SizeBoard") {
        EXPECT_EQ(bySprite.size(), 1u) << "both buttons show the same picture";
        const std::string word = between("Which is ");
        EXPECT_TRUE(word == "smaller" || word == "bigger") << word;
        // The picture is the same on both buttons, so the answer rests on their fixed order: btn0
        // is the smaller, btn1 the bigger.
        return "GameBoards/SizeBoard/btn" + std::string(word == "smaller" ? "0" : "1");
    }
    ADD_FAILURE() << "no answer known for board '" << board << "'";
    return "";
}

struct SetCase {
    int level;
    std::set<std::string> boards;  // the boards the set may show
    // The default suits levels with a single game; a mixed level gives its own minimum.
    size_t atLeast = 1;            // how many of them it shows
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetCase.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class PlayEveryGame : public ::testing::TestWithParam<SetCase> {};

// One whole set of each game from the level screen to the sticker scene, the answers read from
// the screen and the spoken question. The mixed level shows more than one game within its set.
TEST_P(PlayEveryGame, OneSetFromTheLevelScreenToTheStickerScene) {
    const SetCase& c = GetParam();
    TempDir dir;
    const auto tracePath = dir.path() / "trace.jsonl";
    RunnerProcess game({"--trace", tracePath.string(), "--clock", "639000000000000000"});
    game.send("frames 2");
    game.send("tap LevelButton" + std::to_string(c.level));
    game.send("frames 3");

    std::set<std::string> seen;
    for (int question = 1; question <= 5; ++question) {
        nlohmann::json d = game.dump();
        ASSERT_EQ(d["scene"], "GameScene");
        EXPECT_EQ(objectAt(d, "ScoreText")["text"], std::to_string(question) + "/5");
        const std::string board = activeBoard(d);
        seen.insert(board);
        std::string spoken;
        // The trace is read while the game still runs and holds all questions so far; the last
        // match wins, which is the question now on show.
        for (const auto& e : readTrace(tracePath))
            if (e["event"] == "publish" && e["type"] == "QuestionAudio") spoken = e["data"][1];
        const std::string right = rightButton(d, board, spoken);
        ASSERT_FALSE(right.empty()) << board;
        if (question == 2) {
            // Swaps the final digit: btn0 becomes btn1, and any other, such as btn3, becomes btn0.
            // These two exist on the size board too, so the path is good for every board.
            const std::string other = right.substr(0, right.size() - 1) + (right.back() == '0' ? "1" : "0");
            game.send("tap " + other);
            d = game.dump();
            EXPECT_EQ(objectAt(d, "Mascot")["anim"], "No") << board;
            EXPECT_EQ(objectAt(d, "ScoreText")["text"], "2/5");
        }
        if (board == "SizeBoard") {  // small and big by their drawn size; the reward resets scale to 1
            for (const char* b : {"GameBoards/SizeBoard/btn0", "GameBoards/SizeBoard/btn1"}) {
                EXPECT_EQ(objectAt(d, b)["scale"], nlohmann::json::array({1.0, 1.0, 1.0})) << b;
            }
        }
        // This refers into d, so it must be used before d is replaced by the next dump.
        const auto& at = objectAt(d, right)["position"];
        if (question == 3 && board != "SizeBoard") {
            // Near the card's corner, well outside the picture drawn on it: the whole card is the button.
            const double x = 960 + (at[0].get<double>() + 1.38) * 108,
                         y = 540 - (at[1].get<double>() - 1.38) * 108;
            game.send("tap " + std::to_string(x) + " " + std::to_string(y));
        } else {
            game.send("tap " + right);
        }
        d = game.dump();
        EXPECT_EQ(objectAt(d, "Mascot")["anim"], "Yes") << board << " " << right;
        // The other cards went with their buttons; only the right one's card stays.
        std::vector<std::string> cards;
        for (const auto& o : d["objects"]) {
            const std::string path = o["path"].get<std::string>();
            const bool shown = o["activeInHierarchy"].get<bool>();
            const bool isCard = path.size() > 5 && path.substr(path.size() - 5) == "/card";
            if (shown && isCard && path.rfind("GameBoards/" + board + "/", 0) == 0) {
                cards.push_back(path);
            }
        }
        // Comparing the whole list catches both a wrong card left behind and the right one
        // missing.
        EXPECT_EQ(cards, std::vector<std::string>{right + "/card"}) << board;
        game.send(question < 5 ? "wait 3.1" : "wait 2.1");
    }
    EXPECT_EQ(game.dump()["scene"], "StickerScene");
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
    // The lower bound keeps the mixed level from passing with one game only; the loop after it
    // rejects a board that does not belong to the level.
    EXPECT_GE(seen.size(), c.atLeast);
    for (const std::string& b : seen) EXPECT_TRUE(c.boards.count(b)) << b;

    // Every message of a normal run finds its listener: no warning about one nobody hears.
    std::map<std::string, int> published;
    for (const auto& e : readTrace(tracePath)) {
        if (e["event"] == "publish") ++published[e["type"]];
        EXPECT_NE(e["event"], "unhandled") << "nobody listens to " << e.dump();
    }
    // One fewer than in the colour test above, since no sticker is placed here.
    EXPECT_EQ(published["OnCorrect"], 5);
    EXPECT_EQ(published["OnWrong"], 1);
    EXPECT_EQ(published["QuestionAudio"], 5);
}

// Level numbers must stay unique, because they form the test names, such as "Level11".
INSTANTIATE_TEST_SUITE_P(Scenario, PlayEveryGame,
                         ::testing::Values(SetCase{0, {"ColorBoard"}}, SetCase{1, {"LettersBoard"}},
                                           SetCase{2, {"DifferentBoard"}}, SetCase{3, {"ShapesBoard"}},
                                           SetCase{4, {"SizeBoard"}}, SetCase{5, {"NumberBoard"}},
                                           SetCase{9, {"NumberBoard"}}, SetCase{10, {"LettersBoard"}},
                                           SetCase{11,
                                                   {"ColorBoard", "LettersBoard", "DifferentBoard",
                                                    "ShapesBoard", "SizeBoard", "NumberBoard"},
                                                   2}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
}  // namespace tl::test
