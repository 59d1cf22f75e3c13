/*
 * Drives the running game with script lines and judges it by JSON dumps taken between them and by
 * the trace read once the process has ended. A dump is a snapshot, so the tests take a new one
 * after each step whose effect they check. The colour tests start from one fixture, which enters
 * the level on construction; its finish must come last, because it quits the game before reading
 * the trace. The sticker tests start a runner directly in their scene and need dumps alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenarios/RunnerProcess.h"

// A young child playing alone: hearing a question again, seeing which card was wrong, watching
// the stars fill.
namespace tl::test {
namespace {

// Given to every colour level run as --clock, so the game's date does not depend on the day the
// tests run.
constexpr const char* kClock = "639000000000000000";

// Cuts the caption by length: the prefix's 15 characters go from the front and one closing
// character from the end. With "Which color is red?", 19 characters long, it keeps 19 - 15 - 1 = 3
// and returns "red". The result must match a button's sprite name, since colourBoard compares the
// two.
std::string askedColour(const nlohmann::json& dump) {
    const std::string caption = objectAt(dump, "QuestionText")["text"];
    const std::string prefix = "Which color is ";
    return caption.substr(prefix.size(), caption.size() - prefix.size() - 1);
}

// The colour board's right and wrong buttons, read off the screen.
struct Board {
    std::string right;
    std::vector<std::string> wrong;
};
// Sorts the four buttons by whether their sprite is the asked colour. If "red" is asked and btn2
// shows it, right is btn2's path and wrong holds those of btn0, btn1 and btn3, in that order. The
// answer holds for the dumped question only, so a new question needs a new dump and a new Board.
Board colourBoard(const nlohmann::json& dump) {
    Board b;
    const std::string colour = askedColour(dump);
    for (int k = 0; k < 4; ++k) {
        // Both arms of the conditional below are strings that can be assigned to: the right one,
        // or an empty one just appended to wrong. The path is written into whichever was chosen.
        const std::string path = "GameBoards/ColorBoard/btn" + std::to_string(k);
        (objectAt(dump, path)["sprite"] == colour ? b.right : b.wrong.emplace_back()) = path;
    }
    return b;
}

// The runner started on the colour level, its trace in the test's folder.
struct ColourLevel {
    // The order of these three members matters: trace is built from dir, and game's arguments from
    // trace. Destruction runs the other way, so the runner goes before its folder.
    TempDir dir;
    std::filesystem::path trace = dir.path() / "trace.jsonl";
    RunnerProcess game{{"--trace", trace.string(), "--clock", kClock}};
    // Leaves the level with its first question and board ready to be dumped; several tests do that
    // as their first step.
    ColourLevel() {
        game.send("frames 2");
        game.send("tap LevelButton0");
        game.send("frames 3");
    }
    // Ends the run; the question openings the voice started, by game time, and what was published.
    void finish(std::vector<double>& openings, std::vector<std::string>& published) {
        // Quitting and waiting for the exit come first, so that the trace is complete when it is
        // read. Results are appended, so callers pass empty vectors.
        game.send("quit");
        EXPECT_EQ(game.finish(), 0);
        for (const auto& e : readTrace(trace)) {
            // A question is said in more than one clip. Counting its opening clip alone gives one
            // entry for each time it is said.
            if (e["event"] == "audio" && e["source"] == "QuestionAudio" && e["action"] == "play" &&
                e["clip"] == "audio/questions/which-color-is")
                openings.push_back(e["t"]);
            if (e["event"] == "publish") published.push_back(e["type"]);
        }
    }
};

TEST(HearItAgain, ATapOnTheMascotOrTheCaptionAndAQuietWaitSayTheQuestionAgain) {
    ColourLevel level;
    // Without this wait the tap would fall into the first question, and the 3 s spacing checked
    // below would not hold.
    level.game.send("wait 3");  // the question has been said
    level.game.send("tap Mascot");
    level.game.send("wait 3");
    level.game.send("tap QuestionBar");
    const nlohmann::json before = level.game.dump();
    // Then nobody taps: once after 8 s of quiet, once more 15 s later, then quiet.
    level.game.send("wait 60");
    const nlohmann::json after = level.game.dump();
    // The count goes up with right answers, so hearing the question again must leave it at the
    // first of five.
    EXPECT_EQ(objectAt(after, "ScoreText")["text"], "1/5");
    EXPECT_EQ(askedColour(after), askedColour(before)) << "the same question stays";

    std::vector<double> openings;
    std::vector<std::string> published;
    level.finish(openings, published);
    // An assertion rather than an expectation, because the lines below index up to openings[4].
    // The 60 s wait also proves the quiet afterwards: the two repeats take about 10 s and 17 s,
    // which leaves some 30 s in which a third would show.
    ASSERT_EQ(openings.size(), 5u) << "asked, two taps, two waits";
    EXPECT_NEAR(openings[1], openings[0] + 3, 0.1);
    EXPECT_NEAR(openings[2], openings[1] + 3, 0.1);
    // The quiet counts from the end of the question: its two clips last about 2 s.
    EXPECT_GT(openings[3] - openings[2], 8.0 + 1.0);
    // The bounds allow for the clips' length: 8 s of quiet after about 2 s of speech puts the
    // repeat near 10 s, inside 9 to 11.5. The next one, after 15 s, is expected near 17 s, inside
    // 16 to 18.5.
    EXPECT_LT(openings[3] - openings[2], 8.0 + 3.5);
    EXPECT_GT(openings[4] - openings[3], 15.0 + 1.0);
    EXPECT_LT(openings[4] - openings[3], 15.0 + 3.5);
    EXPECT_EQ(std::count(published.begin(), published.end(), "QuestionAudio"), 1)
        << "a repeat publishes nothing";
    EXPECT_EQ(std::count(published.begin(), published.end(), "ColorGame"), 1);
    const auto lines = loggedLines(level.trace);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "question said again on a tap"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "question said again after a wait"), 2);
}

// Three taps ask for a repeat at moments when none may be given. Had each been answered, there
// would be five openings instead of two.
TEST(HearItAgain, NotOverTheFeedbackOrTheReward) {
    ColourLevel level;
    level.game.send("wait 3");
    const Board board = colourBoard(level.game.dump());
    level.game.send("tap " + board.wrong[0]);
    level.game.send("tap Mascot");  // while the wrong tap's feedback plays
    level.game.send("wait 3");
    level.game.send("tap " + board.right);
    level.game.send("wait 2.2");    // the praise has been said; the picture still grows
    level.game.send("tap Mascot");  // during the reward flight
    level.game.send("tap QuestionBar");
    // 2.2 s and 0.9 s make 3.1 s, just past the reward. The run then ends long before 8 s of quiet
    // could add an opening of its own.
    level.game.send("wait 0.9");  // the reward's 3 s are over: the next question
    const nlohmann::json next = level.game.dump();
    EXPECT_EQ(objectAt(next, "ScoreText")["text"], "2/5");

    std::vector<double> openings;
    std::vector<std::string> published;
    level.finish(openings, published);
    EXPECT_EQ(openings.size(), 2u) << "the first question and the second, nothing in between";
    EXPECT_EQ(std::count(published.begin(), published.end(), "ColorGame"), 2);
}

// The whole sequence runs twice on the same card: the second round shows that settling restores it
// fully and that it still takes taps.
TEST(SeeWhichOne, AWrongCardShakesAndRocksThenSettlesStillTappable) {
    ColourLevel level;
    const nlohmann::json at = level.game.dump();
    const Board board = colourBoard(at);
    const std::string& wrong = board.wrong[1];
    const nlohmann::json home = objectAt(at, wrong)["position"];
    for (int round = 0; round < 2; ++round) {
        level.game.send("tap " + wrong);
        // Two frames are enough for the shake to have begun and few enough to catch it before it
        // settles.
        level.game.send("frames 2");
        nlohmann::json d = level.game.dump();
        const auto& card = objectAt(d, wrong);
        EXPECT_NE(card["position"], home) << "round " << round << ": it shakes";
        EXPECT_FALSE(card.contains("tint")) << "round " << round << ": what it shows keeps its colour";
        ASSERT_TRUE(card.contains("pose")) << "round " << round << ": it rocks";
        // The sign is dropped because the card may be turned either way at the moment of the dump.
        EXPECT_GT(std::abs(card["pose"][3].get<double>()), 1.0) << "turned a little";
        // The tapped card is wrong[1], so these are the other three on the board.
        for (const std::string& other : {board.right, board.wrong[0], board.wrong[2]}) {
            EXPECT_FALSE(objectAt(d, other).contains("tint")) << other << " is untouched";
            EXPECT_EQ(objectAt(d, other)["position"], objectAt(at, other)["position"]);
        }
        level.game.send("wait 0.5");
        d = level.game.dump();
        EXPECT_EQ(objectAt(d, wrong)["position"], home) << "round " << round << ": settled back";
        EXPECT_FALSE(objectAt(d, wrong).contains("tint"));
        // The pose stays in the dump after the shake, so rest is checked as a turn of exactly
        // zero, not as a missing pose.
        EXPECT_EQ(objectAt(d, wrong)["pose"][3].get<double>(), 0.0) << "upright again";
        EXPECT_EQ(objectAt(d, wrong)["interactable"], true);
        EXPECT_EQ(objectAt(d, wrong + "/card")["tint"], objectAt(at, wrong + "/card")["tint"]);
    }
    std::vector<double> openings;
    std::vector<std::string> published;
    level.finish(openings, published);
    EXPECT_EQ(std::count(published.begin(), published.end(), "OnWrong"), 2) << "tapped again, heard again";
}

// Counts the filled stars and checks that they have no gap. With stars 1 and 3 filled, the count
// is 1 on reaching the third, where 2 is expected, and the check fails.
int filledStars(const nlohmann::json& dump) {
    int filled = 0;
    for (int k = 1; k <= 5; ++k) {
        const std::string sprite = objectAt(dump, "ProgressStars/ProgressStar" + std::to_string(k))["sprite"];
        EXPECT_TRUE(sprite == "star" || sprite == "star-empty") << sprite;
        if (sprite == "star") {
            EXPECT_EQ(filled, k - 1) << "the stars fill from the first";
            ++filled;
        }
    }
    return filled;
}

TEST(Stars, OneMoreStarForEachRightAnswerBesideTheText) {
    ColourLevel level;
    nlohmann::json d = level.game.dump();
    EXPECT_EQ(filledStars(d), 0);
    // Each pass needs d to show the question now being asked, because the board is read from it;
    // the dump at the end of the pass provides that for the next one.
    for (int answer = 1; answer <= 5; ++answer) {
        const Board board = colourBoard(d);
        level.game.send("tap " + board.wrong[0]);
        EXPECT_EQ(filledStars(level.game.dump()), answer - 1) << "a wrong answer fills none";
        level.game.send("tap " + board.right);
        level.game.send("frames 2");
        d = level.game.dump();
        EXPECT_EQ(filledStars(d), answer);
        // The text gives the question's number, not the right answers: "2/5" after the first, and
        // still "5/5" after the fifth, as there is no sixth question.
        EXPECT_EQ(objectAt(d, "ScoreText")["text"], std::to_string(std::min(answer + 1, 5)) + "/5");
        const auto& star = objectAt(d, "ProgressStars/ProgressStar" + std::to_string(answer));
        EXPECT_LT(star["scale"][0].get<double>(), 1.0) << "the new star pops in";
        level.game.send("wait 0.6");
        EXPECT_EQ(objectAt(level.game.dump(), "ProgressStars/ProgressStar" + std::to_string(answer))["scale"],
                  (nlohmann::json{1.0, 1.0, 1.0}));
        // With the 0.6 s above this makes 3.1 s, enough for the reward to end and the next
        // question to appear. After the fifth answer the game goes on to the sticker scene
        // instead.
        if (answer < 5) {
            level.game.send("wait 2.5");
            d = level.game.dump();
            EXPECT_EQ(filledStars(d), answer) << "the next question keeps them";
        }
    }
    level.game.send("wait 1.5");
    EXPECT_EQ(level.game.dump()["scene"], "StickerScene");
    std::vector<double> openings;
    std::vector<std::string> published;
    level.finish(openings, published);
}

// The key is tested first because a sticker lying flat has no pose to index.
bool posed(const nlohmann::json& o) {
    return o.contains("pose") && o["pose"][2].get<double>() > 1.0;
}

TEST(StickerScene, AHandShowsTheWayUntilTheFirstDragAndOfferedStickersLookOffered) {
    RunnerProcess book({"--scene", "StickerScene"});
    book.send("frames 2");
    nlohmann::json d = book.dump();
    ASSERT_EQ(objectAt(d, "StickerHint")["activeInHierarchy"], true);
    // Copied out of the dump, since d is replaced before the hand's new position is compared with
    // it.
    const nlohmann::json handAt = objectAt(d, "StickerHint")["position"];
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(posed(objectAt(d, "sticker" + std::to_string(k)))) << k;
    book.send("wait 1");
    d = book.dump();
    EXPECT_NE(objectAt(d, "StickerHint")["position"], handAt) << "the hand glides toward the book";
    EXPECT_GT(objectAt(d, "StickerHint")["position"][1].get<double>(), handAt[1].get<double>());

    // The drag's target is in the same units as the positions in the dump, not in screen pixels.
    book.send("drag sticker2 -4.5 2.25");
    d = book.dump();
    EXPECT_EQ(objectAt(d, "StickerHint")["activeInHierarchy"], false) << "gone after the first drag";
    EXPECT_FALSE(objectAt(d, "sticker2").contains("pose")) << "a placed sticker lies flat";
    for (int k : {1, 3, 4}) EXPECT_TRUE(posed(objectAt(d, "sticker" + std::to_string(k)))) << "still offered";
    EXPECT_EQ(objectAt(d, "StickerSheet")["activeInHierarchy"], true) << "the offered ones still lie on it";
    book.send("wait 1");
    EXPECT_EQ(objectAt(book.dump(), "StickerHint")["activeInHierarchy"], false) << "and stays gone";
    book.send("quit");
    EXPECT_EQ(book.finish(), 0);
}

// Released over the sheet or the bear, a sticker comes to rest beside them, where the next visit
// shows it uncovered; released on the open page it stays exactly where it was let go.
TEST(StickerScene, ADraggedStickerComesToRestClearOfTheSheetAndTheBear) {
    struct Drop {
        const char* where;
        float x, y;
        bool stays;
    };
    const Drop drops[] = {{"the open page", 3.0f, 2.0f, true},
                          {"the sheet", 1.0f, -3.2f, false},
                          {"the bear", -6.6f, -2.6f, false},
                          {"between them", -4.1f, -4.2f, true}};
    // Each drop gets a new runner, so that sticker1 starts on offer and no earlier drop affects
    // it.
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.where);
        RunnerProcess book({"--scene", "StickerScene"});
        book.send("frames 2");
        const nlohmann::json before = book.dump();
        book.send("drag sticker1 " + std::to_string(drop.x) + " " + std::to_string(drop.y));
        const nlohmann::json d = book.dump();
        const auto& at = objectAt(d, "sticker1")["position"];
        const float x = at[0], y = at[1];
        if (drop.stays) {
            EXPECT_NEAR(x, drop.x, 1e-3);
            EXPECT_NEAR(y, drop.y, 1e-3);
        }
        // Clear of the sheet's and the bear's rectangles, by the sticker's centre.
        const auto clear = [&](const std::string& path, float half) {
            // Clear means at least half away sideways, or above a line at a fifth of half over the
            // centre; lying below does not count. For the sheet, half is 4.3, so a sticker closer
            // than that must be 0.86 or more above its centre. For the bear, 1.8 gives 0.36.
            const auto& o = objectAt(before, path)["position"];
            const float cx = o[0], cy = o[1];
            return std::abs(x - cx) >= half - 1e-3f || y >= cy + half * 0.2f;
        };
        EXPECT_TRUE(clear("StickerSheet", 4.3f)) << x << ", " << y;
        EXPECT_TRUE(clear("Mascot", 1.8f)) << x << ", " << y;
        book.send("quit");
        EXPECT_EQ(book.finish(), 0);
    }
}

}  // namespace
}  // namespace tl::test
