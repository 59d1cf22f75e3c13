/*
 * Plays the picture-choice games on a test engine and checks them through the recorded trace and
 * the board's own fields. The parameterised suite runs each row of one table: a test loads the
 * board scene at the row's level, publishes the game's start message, then compares caption,
 * spoken question, sprites and the right slot `ranPlace`. The question put up while the scene
 * starts counts as the first, so some tests tap without asking. Further suites cover the draw of
 * the shapes, the odd picture and the size words. The clock is moved on 3.3 seconds before each
 * question the tests publish themselves.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/BoardScene.h"
#include "app/games/ColorGame.h"
#include "app/games/DifferentGame.h"
#include "app/games/LettersGame.h"
#include "app/games/NumberGame.h"
#include "app/games/ShapesGame.h"
#include "app/games/SizeGame.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"

namespace tl::test {
namespace {

// Finds the game by its type on the "Games" object and returns it as a ChoiceBoard, so that one
// function pointer type in GameCase serves all six games. The board scene must be loaded first.
template <class G>
ChoiceBoard& gameOn(Engine& e) {
    return *e.scenes().find("Games")->get<G>();
}

// How the spoken word is worked out: the right picture's name, an empty string, or the size word
// that belongs to the right slot. expectedWord() turns the choice into text.
enum class Word { Target, None, Size };

struct GameCase {
    const char* game;  // start message and the spoken question's key
    int level;         // a level of the table that plays it
    ChoiceBoard& (*get)(Engine&);
    const char* caption;  // "{name}" stands for the word
    Word word;
    size_t slots;
    // For the Target games this is one more than the slots, 5 for 4. The odd-one-out board needs 2
    // pictures and the size board 1.
    size_t fewest;  // pictures the fill needs
    // The sprite prefix each difficulty shows; 0 is the value the decider sends. A game with
    // one set shows it whatever the difficulty.
    std::vector<std::pair<int, const char*>> sets;
};

// GoogleTest finds this overload through the argument's type and prints the game's name for a
// parameter instead of its raw bytes.
void PrintTo(const GameCase& c, std::ostream* os) {
    *os << c.game;
}

// A caption without "{name}" is expected unchanged, so for letters and numbers the word is checked
// only in the spoken question. Repeated prefixes are deliberate: ShapesGame must show "s" sprites
// for 1, 2 and 7 alike, and SizeGame "z" sprites even for -4.
const GameCase kGames[] = {
    {"ColorGame", 0, gameOn<ColorGame>, "Which color is {name}?", Word::Target, 4, 5, {{1, "c"}, {2, "d"}}},
    {"LettersGame",
     1,
     gameOn<LettersGame>,
     "Which letter is ...?",
     Word::Target,
     4,
     5,
     {{1, "la"}, {2, "lb"}, {3, "lc"}}},
    {"NumberGame",
     5,
     gameOn<NumberGame>,
     "Which number is ...?",
     Word::Target,
     4,
     5,
     {{1, "na"}, {2, "nb"}, {3, "nc"}}},
    {"ShapesGame",
     3,
     gameOn<ShapesGame>,
     "Which shape is a {name}?",
     Word::Target,
     4,
     5,
     {{1, "s"}, {2, "s"}, {7, "s"}}},
    {"DifferentGame",
     2,
     gameOn<DifferentGame>,
     "Which one is different?",
     Word::None,
     4,
     2,
     {{1, "o"}, {3, "o"}, {0, "o"}}},
    {"SizeGame", 4, gameOn<SizeGame>, "Which is {name}?", Word::Size, 2, 1, {{1, "z"}, {2, "z"}, {-4, "z"}}},
};

// An object without an Image, or an Image without a sprite, gives an empty string, so a bare slot
// turns up as a failed comparison and not as a crash.
std::string picture(const SceneObject& b) {
    auto* img = b.get<Image>();
    return img && img->sprite ? img->sprite->name : "";
}

class Games : public ::testing::TestWithParam<GameCase> {
  protected:
    // After the load and one frame the first question is already up.
    // WrongTapsGiveFeedbackRightTapRewards relies on this, as it never calls ask().
    void SetUp() override {
        registerBoardScene(*te, GetParam().level);
        te->scenes().loadNow(kBoardScene);
        te.frames(1);
    }
    ChoiceBoard& game() { return GetParam().get(*te); }
    // at() throws for a slot the board lacks; a negative number becomes a huge size_t and throws
    // as well.
    SceneObject& slot(int k) { return *game().btn.at(static_cast<size_t>(k)); }
    // Asks straight on the bus, the clock moving on as between two real questions.
    void ask(int difficulty) {
        te.clock->advanceSeconds(3.3);
        te->bus().publish(nullptr, GetParam().game, difficulty);
    }
    // Call it after ask(), since it reads the board as it stands. The word comes from what is on
    // show: with ranPlace 2 and the sprite "c3" in slot 2, a Target game must speak "c3".
    std::string expectedWord() {
        const std::string shown = picture(slot(game().ranPlace));
        switch (GetParam().word) {
            case Word::Target:
                return shown;
            case Word::None:
                return "";
            case Word::Size:
                return game().ranPlace == 0 ? "smaller" : "bigger";
        }
        return "?";
    }
    size_t mark() const { return te.mark(); }

    TestEngine te;
};

TEST_P(Games, CaptionSpokenQuestionAndSetFollowTheDifficulty) {
    const GameCase& c = GetParam();
    ASSERT_EQ(game().btn.size(), c.slots);
    for (const auto& [difficulty, prefix] : c.sets) {
        // The draw is random, so one question could miss a picture from the wrong set; twenty per
        // difficulty make that unlikely.
        for (int q = 0; q < 20; ++q) {
            // Taken before the question, so that the counts of exactly one caption and one spoken
            // question cover this round and not the whole trace.
            const size_t before = mark();
            ask(difficulty);
            const std::string word = expectedWord();
            std::string caption = c.caption;
            // The placeholder is six characters long, hence the 6 in the replacement: with the
            // word "c3", "Which color is {name}?" becomes "Which color is c3?".
            if (const size_t at = caption.find("{name}"); at != std::string::npos)
                caption.replace(at, 6, word);
            const auto captions = te.eventsSince(before, "publish", "OnSetQuestion");
            // An ASSERT, because the next check indexes element 0 and an empty list must stop the
            // test before that.
            ASSERT_EQ(captions.size(), 1u) << "difficulty " << difficulty;
            EXPECT_EQ(captions[0]["data"], caption);
            const auto spoken = te.eventsSince(before, "publish", "QuestionAudio");
            ASSERT_EQ(spoken.size(), 1u);
            EXPECT_EQ(spoken[0]["data"], nlohmann::json::array({c.game, word}));
            for (size_t k = 0; k < c.slots; ++k) {
                const std::string p = picture(slot(static_cast<int>(k)));
                // rfind from position 0 can match only at the start, which makes this a
                // starts-with test. The digit check that follows keeps a short prefix from
                // accepting a longer one: "s" takes "s4" but not "sa4".
                ASSERT_EQ(p.rfind(prefix, 0), 0u)
                    << "difficulty " << difficulty << " slot " << k << ": " << p;
                // Longer prefixes share their first letter with no other set of the game.
                ASSERT_TRUE(p.size() > std::string(prefix).size() &&
                            std::isdigit(p[std::string(prefix).size()]))
                    << p;
                EXPECT_TRUE(slot(static_cast<int>(k)).activeSelf());
                EXPECT_TRUE(slot(static_cast<int>(k)).get<Button>()->isEnabled());
            }
        }
    }
}

// A difficulty the game has no set for asks again from the set in use.
TEST_P(Games, UnknownDifficultyKeepsTheSetInUse) {
    const GameCase& c = GetParam();
    for (const auto& [difficulty, prefix] : c.sets) {
        ask(difficulty);
        // 99 is in no row's list. As each known difficulty is asked first, a game that fell back
        // to its first set would fail here: after difficulty 2, LettersGame has to stay with "lb"
        // and not return to "la".
        ask(99);
        for (size_t k = 0; k < c.slots; ++k)
            EXPECT_EQ(picture(slot(static_cast<int>(k))).rfind(prefix, 0), 0u)
                << "after difficulty " << difficulty;
    }
}

TEST_P(Games, RightAnswerLiesInEverySlotAboutEquallyOften) {
    const GameCase& c = GetParam();
    constexpr int kQuestions = 1600;
    std::vector<int> count(c.slots, 0);
    for (int q = 0; q < kQuestions; ++q) {
        ask(c.sets.front().first);
        // Protects the index into `count`; a negative place turns into a huge size_t and fails
        // here too.
        ASSERT_LT(static_cast<size_t>(game().ranPlace), c.slots);
        ++count[static_cast<size_t>(game().ranPlace)];
    }
    // Four slots give a share of 400, and each count must lie strictly between 320 and 480; two
    // slots give 800 and the limits 640 and 960. An even draw has a standard deviation of about 17
    // or 20, so chance alone hardly ever breaks these limits.
    const int share = kQuestions / static_cast<int>(c.slots);
    for (size_t k = 0; k < c.slots; ++k) {
        EXPECT_GT(count[k], share * 8 / 10) << "slot " << k;
        EXPECT_LT(count[k], share * 12 / 10) << "slot " << k;
    }
}

TEST_P(Games, WrongTapsGiveFeedbackRightTapRewards) {
    const GameCase& c = GetParam();
    // Belongs to the opening question. The wrong slots are tapped first because the right tap ends
    // the question and hides the other slots.
    const int right = game().ranPlace;
    for (size_t k = 0; k < c.slots; ++k) {
        if (static_cast<int>(k) == right) continue;
        const size_t before = mark();
        te.tap(slot(static_cast<int>(k)));
        EXPECT_EQ(te.publishedSince(before), (std::vector<std::string>{"OnWrong", "NegativeAudio"}))
            << "slot " << k;
    }
    const size_t before = mark();
    te.tap(slot(right));
    EXPECT_EQ(te.publishedSince(before),
              (std::vector<std::string>{"OnCorrect", "OnParticle", "PositiveAudio"}));
    // One right answer has been given, and the text reads 2, not 1.
    EXPECT_EQ(textOf(*te, "ScoreText"), "2/5");
    for (size_t k = 0; k < c.slots; ++k)
        EXPECT_EQ(slot(static_cast<int>(k)).activeSelf(), static_cast<int>(k) == right) << "slot " << k;
    // Just past the three-second reward. The expected 2 is the opening question plus the one that
    // follows the reward.
    te.seconds(3.1);
    EXPECT_EQ(te.count("publish", c.game), 2) << "the next question follows the reward";
}

// The first set a game asks from.
std::vector<SpriteRef>& firstSet(ChoiceBoard& g) {
    // Letters and numbers have no cast of their own here and must match ThreeSetGame. The result
    // is a reference, so resizing it shortens the game's own set. The last cast is to a reference
    // and throws std::bad_cast for a game that matches none of the types.
    if (auto* t = dynamic_cast<ThreeSetGame*>(&g)) return t->ColorSprite;
    if (auto* t = dynamic_cast<ColorGame*>(&g)) return t->ColorSprite;
    if (auto* t = dynamic_cast<ShapesGame*>(&g)) return t->ColorSprite;
    if (auto* t = dynamic_cast<DifferentGame*>(&g)) return t->ColorSprite;
    return dynamic_cast<SizeGame&>(g).ColorSprite;
}

// The fewest pictures the board's fill works with still ask; one fewer asks nothing, since the
// draw could never finish, and says so in the log.
TEST_P(Games, FewestPicturesStillAskOneFewerAsksNothing) {
    const GameCase& c = GetParam();
    std::vector<SpriteRef>& set = firstSet(game());
    // Shrinking keeps the first pictures, so the fill now works with exactly the smallest set it
    // accepts.
    set.resize(c.fewest);
    for (int q = 0; q < 30; ++q) {
        const size_t before = mark();
        ask(1);
        ASSERT_EQ(te.eventsSince(before, "publish", "QuestionAudio").size(), 1u);
        std::set<std::string> shown;
        for (size_t k = 0; k < c.slots; ++k) shown.insert(picture(slot(static_cast<int>(k))));
        // Target games show a different picture in each of the 4 slots. Otherwise the number is
        // the smaller of 2 and `fewest`: two pictures for the odd-one-out board, one for the size
        // board.
        EXPECT_EQ(shown.size(), c.word == Word::Target ? c.slots : std::min<size_t>(2, c.fewest));
    }
    set.resize(c.fewest - 1);
    const size_t before = mark();
    ask(1);
    // The list holds only the request published by ask(), so neither a caption nor a spoken
    // question followed it.
    EXPECT_EQ(te.publishedSince(before), std::vector<std::string>{c.game});
    EXPECT_EQ(te.eventsSince(before, "log").size(), 1u);
}

// The game's name becomes the end of the test's name, so it must differ from row to row and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(App, Games, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.game); });

// The shapes game asks only the first five shapes, each about as often; the later ones stand in.
TEST(ShapesGame, AsksOnlyTheFirstFiveEquallyOften) {
    TestEngine te;
    registerBoardScene(*te, 3);
    te->scenes().loadNow(kBoardScene);
    te.frames(1);
    auto& game = *te->scenes().find("Games")->get<ShapesGame>();
    constexpr int kQuestions = 2000;
    std::map<std::string, int> asked, shown;
    for (int q = 0; q < kQuestions; ++q) {
        te.clock->advanceSeconds(3.3);
        te->bus().publish(nullptr, "ShapesGame", 1);
        // `findColor` is used as an index into ColorSprite on the next line; the askable shapes
        // are the ones at the front of that list.
        ASSERT_LT(game.findColor, ShapesGame::kAskable);
        ++asked[game.ColorSprite[static_cast<size_t>(game.findColor)]->name];
        for (SceneObject* b : game.btn) ++shown[picture(*b)];
    }
    ASSERT_EQ(asked.size(), 5u);
    for (const auto& [name, n] : asked) {
        // An even draw gives each of the five shapes 400 of the 2000 questions; the limits are 300
        // and 500.
        EXPECT_GT(n, kQuestions * 15 / 100) << name;
        EXPECT_LT(n, kQuestions * 25 / 100) << name;
    }
    // operator[] adds a zero for a shape that was never shown, and that zero then fails the
    // comparison.
    for (const char* later : {"s5", "s6", "s7"}) EXPECT_GT(shown[later], 0) << later << " never stood in";
}

// The parameter is the number of pictures left in the set: 2, the fewest the fill works with, and
// 12.
class DifferentBoards : public ::testing::TestWithParam<size_t> {};

// One picture three times, another once, the odd one in the right slot.
TEST_P(DifferentBoards, OnePictureThreeTimesAndTheOddOneOnce) {
    TestEngine te;
    registerBoardScene(*te, 2);
    te->scenes().loadNow(kBoardScene);
    te.frames(1);
    auto& game = *te->scenes().find("Games")->get<DifferentGame>();
    game.ColorSprite.resize(GetParam());
    std::set<std::string> odd;
    // With twelve pictures an even draw makes each the odd one about 25 times in 300 questions, so
    // the final check that all had a turn does not hang on luck.
    for (int q = 0; q < 300; ++q) {
        te.clock->advanceSeconds(3.3);
        te->bus().publish(nullptr, "DifferentGame", 1);
        std::map<std::string, int> count;
        for (SceneObject* b : game.btn) ++count[picture(*b)];
        ASSERT_EQ(count.size(), 2u) << "question " << q;
        const std::string theOdd = picture(*game.btn[static_cast<size_t>(game.ranPlace)]);
        EXPECT_EQ(count[theOdd], 1);
        // `findColor` must point at the odd picture, not at the one shown three times.
        EXPECT_EQ(theOdd, game.ColorSprite[static_cast<size_t>(game.findColor)]->name);
        for (const auto& [name, n] : count)
            if (name != theOdd) {
                EXPECT_EQ(n, 3);
            }
        odd.insert(theOdd);
    }
    EXPECT_EQ(odd.size(), GetParam()) << "every picture is sometimes the odd one";
}

INSTANTIATE_TEST_SUITE_P(App, DifferentBoards, ::testing::Values(size_t{2}, size_t{12}),
                         [](const auto& info) { return std::to_string(info.param) + "Pictures"; });

class SizeBoard : public ::testing::Test {
  protected:
    void SetUp() override {
        registerBoardScene(*te, 4);
        te->scenes().loadNow(kBoardScene);
        te.frames(1);
    }
    SizeGame& game() { return *te->scenes().find("Games")->get<SizeGame>(); }
    // Asks until the question uses `word`.
    void askFor(const std::string& word) {
        // lastWord() looks at the whole trace, so nothing is asked when the current question
        // already has the word. With two equally likely words, a hundred tries practically never
        // run out.
        for (int tries = 0; tries < 100 && lastWord() != word; ++tries) {
            te.clock->advanceSeconds(3.3);
            te->bus().publish(nullptr, "SizeGame", 1);
        }
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(lastWord(), word);
    }
    // The size word of the latest question asked since trace index `from`.
    std::string lastWord(size_t from = 0) {
        const auto spoken = te.eventsSince(from, "publish", "QuestionAudio");
        // The data is the pair [game, word], so index 1 is the word. Before the first question the
        // result is empty and equals neither size word.
        return spoken.empty() ? "" : spoken.back()["data"][1].get<std::string>();
    }
    TestEngine te;
};

TEST_F(SizeBoard, WordsDecideTheRightButtonAndComeEquallyOften) {
    std::map<std::string, int> words;
    constexpr int kQuestions = 1600;
    for (int q = 0; q < kQuestions; ++q) {
        te.clock->advanceSeconds(3.3);
        const size_t before = te.mark();
        te->bus().publish(nullptr, "SizeGame", 1);
        const std::string w = lastWord(before);
        ++words[w];
        ASSERT_EQ(game().ranPlace, w == "smaller" ? 0 : 1) << w;
        EXPECT_EQ(picture(*game().btn[0]), picture(*game().btn[1]));
        EXPECT_EQ(picture(*game().btn[0]), game().ColorSprite[static_cast<size_t>(game().findColor)]->name);
    }
    ASSERT_EQ(words.size(), 2u);
    EXPECT_GT(words["smaller"], kQuestions * 4 / 10);
    EXPECT_GT(words["bigger"], kQuestions * 4 / 10);
}

TEST_F(SizeBoard, SmallerIsTheSmallButtonBiggerTheBigOne) {
    struct Case {
        const char* word;
        int right;
    };
    for (const Case& c : {Case{"smaller", 0}, Case{"bigger", 1}}) {
        askFor(c.word);
        // The wrong button comes first: `1 - right` picks the other of the two slots, and a right
        // tap would already have closed the question.
        size_t before = te.mark();
        te.tap(*game().btn[static_cast<size_t>(1 - c.right)]);
        EXPECT_EQ(te.publishedSince(before), (std::vector<std::string>{"OnWrong", "NegativeAudio"}))
            << c.word;
        before = te.mark();
        te.tap(*game().btn[static_cast<size_t>(c.right)]);
        EXPECT_EQ(te.publishedSince(before).front(), "OnCorrect") << c.word;
        // Lets the reward finish and the next question come up, so askFor() starts from a question
        // that can be tapped.
        te.seconds(3.1);
    }
}

TEST_F(SizeBoard, OnePictureShowsOnBothButtons) {
    // The opening question was drawn from the full set. Each check therefore follows a new
    // question, for which only z0 is left.
    game().ColorSprite.resize(1);
    for (int q = 0; q < 20; ++q) {
        te.clock->advanceSeconds(3.3);
        te->bus().publish(nullptr, "SizeGame", 1);
        EXPECT_EQ(picture(*game().btn[0]), "z0");
        EXPECT_EQ(picture(*game().btn[1]), "z0");
    }
}

// The right picture only moves, over the whole three seconds, and the next question follows
// the moment it arrives.
TEST_F(SizeBoard, RightPictureMovesForThreeSecondsWithoutGrowing) {
    // Slot and position are read before the tap, because the next question may choose another
    // right slot.
    const int right = game().ranPlace;
    SceneObject& picked = *game().btn[static_cast<size_t>(right)];
    const Vec3 home = picked.position();
    const Vec3 spot = game().board->position();
    te.tap(picked);
    const double tappedAt = te->time();
    EXPECT_FALSE(game().btn[static_cast<size_t>(1 - right)]->activeSelf());
    te.frames(44);  // 1.5 s
    // Halfway through, the picture must be clear of both ends: it has left its slot and has not
    // reached the board's position.
    EXPECT_GT((picked.position() - home).length(), 0.2f);
    EXPECT_GT((picked.position() - spot).length(), 0.2f) << "arrived before three seconds";
    EXPECT_EQ(picked.localScale(), Vec3::one());
    te.frames(44);  // 2.9 s
    EXPECT_EQ(picked.localScale(), Vec3::one());
    // Only the decider message from the start is there; a second one at this point would mean that
    // the move was cut short.
    EXPECT_EQ(te.count("publish", "GameDecider"), 1);
    const size_t before = te.mark();
    te.frames(4);
    const auto next = te.eventsSince(before, "publish", "GameDecider");
    ASSERT_EQ(next.size(), 1u);
    // The trace time of the new decider message must be three seconds after the tap, give or take
    // one frame of 1/30 second.
    EXPECT_NEAR(next[0].value("t", 0.0) - tappedAt, 3.0, 1.0 / 30 + 1e-6);
    EXPECT_TRUE(nearlyEqual(picked.position(), home)) << "back home for the next question";
    EXPECT_TRUE(game().btn[0]->activeSelf());
    EXPECT_TRUE(game().btn[1]->activeSelf());
}

}  // namespace
}  // namespace tl::test
