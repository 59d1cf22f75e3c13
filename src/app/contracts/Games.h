#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "app/contracts/Messages.h"
#include "app/contracts/Words.h"

namespace tl {

class SceneObject;
class ChoiceBoard;

// Each adds its game's component to `games`; written beside its game class (ColorGame.cpp).
ChoiceBoard& addColorGame(SceneObject& games);
ChoiceBoard& addLettersGame(SceneObject& games);
ChoiceBoard& addDifferentGame(SceneObject& games);
ChoiceBoard& addShapesGame(SceneObject& games);
ChoiceBoard& addSizeGame(SceneObject& games);
ChoiceBoard& addNumberGame(SceneObject& games);

// How a board lays out its answers.
enum class BoardShape {
    FourCards,    // four picture cards in a row under the spot
    SmallAndBig,  // the small picture (btn0) and the big one (btn1) on one line
};

// Pictures by name in a folder under "sprites/".
struct PictureSet {
    const char* folder = nullptr;
    std::span<const char* const> names;
};

// One row per game: all that the decider, the game scene, the level screen, the question audio,
// the progress history and its panel know of it. A new game is a row in kAppGames, its levels in
// kAppLevels (Levels.h) and its game class.
struct GameInfo {
    const char* start;  // the message that starts one of its questions; its key in "QuestionAudio"
    const char* board;  // its board, a scene object under "GameBoards"
    BoardShape shape;
    // Its name for good: the progress history keeps its answers under it, and it names the level
    // screen's picture ("sprites/levels/<name>") and the panel's row ("<Name>Row"). Never change one.
    const char* name;
    // The spoken question, clip by clip. A part ending in '/' is a folder with a clip per item,
    // named by the item in lower case ("audio/colors/" + "red").
    std::array<const char*, 3> spoken;
    // The picture sets by difficulty; the game holds as many as it has difficulties.
    std::array<PictureSet, 3> sets;
    const char* caption;  // "{name}" stands for the word of the item asked for
    const char* label;    // what the progress panel calls it
    int panelRow;         // where the panel lists it, from the top (the mixed level comes last)
    // The item its answers are kept under when the question names none, or nullptr.
    const char* keptItem;
    ChoiceBoard& (*add)(SceneObject& games);
};

namespace pictures {
inline constexpr const char* kColors1[] = {"red", "blue", "yellow", "green", "orange"};
inline constexpr const char* kColors2[] = {"purple", "pink", "brown", "black", "white", "gray"};
inline constexpr const char* kLetters1[] = {"A", "B", "C", "D", "E", "F"};
inline constexpr const char* kLetters2[] = {"G", "H", "I", "J", "K", "L", "M"};
inline constexpr const char* kLetters3[] = {"N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
inline constexpr const char* kNumbers1[] = {"1", "2", "3", "4", "5"};
inline constexpr const char* kNumbers2[] = {"6", "7", "8", "9", "10"};
inline constexpr const char* kNumbers3[] = {"11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
// The first five are the shapes the game asks for; the others only stand in beside them.
inline constexpr const char* kShapes[] = {"circle", "square",  "triangle", "star",
                                          "heart",  "diamond", "oval",     "rectangle"};
inline constexpr const char* kThings[] = {
    "apple", "banana", "pear", "cherries", "strawberry", "grapes",  "watermelon", "fish", "ladybug",
    "duck",  "cat",    "ball", "car",      "boat",       "balloon", "kite",       "drum"};
// Animals and toys that read well both small and big.
inline constexpr const char* kSizeThings[] = {"duck", "fish", "cat",  "ladybug",
                                              "ball", "car",  "boat", "balloon"};
}  // namespace pictures

// The position of the app's games in kGames: the index the level table and the decider's board
// list use. The history keeps a game under its name instead, so rows may be added.
enum BoardIndex : int { kColorBoard, kLettersBoard, kDifferentBoard, kShapesBoard, kSizeBoard, kNumberBoard };

inline constexpr std::array<GameInfo, 6> kAppGames{{
    {msg::ColorGame,
     "ColorBoard",
     BoardShape::FourCards,
     "colors",
     {"audio/questions/which-color-is", "audio/colors/"},
     {{{"colors", pictures::kColors1}, {"colors", pictures::kColors2}}},
     "Which color is {name}?",
     N_("Colors"),
     0,
     nullptr,
     &addColorGame},
    {msg::LettersGame,
     "LettersBoard",
     BoardShape::FourCards,
     "letters",
     {"audio/questions/which-letter-is", "audio/alphabet/"},
     {{{"letters", pictures::kLetters1}, {"letters", pictures::kLetters2}, {"letters", pictures::kLetters3}}},
     "Which letter is ...?",
     N_("Letters"),
     1,
     nullptr,
     &addLettersGame},
    {msg::DifferentGame,
     "DifferentBoard",
     BoardShape::FourCards,
     "different",
     {"audio/questions/which-one-is-different"},
     {{{"things", pictures::kThings}}},
     "Which one is different?",
     N_("Odd one out"),
     4,
     "different",
     &addDifferentGame},
    {msg::ShapesGame,
     "ShapesBoard",
     BoardShape::FourCards,
     "shapes",
     {"audio/questions/which-shape-is-a", "audio/shapes/"},
     {{{"shapes", pictures::kShapes}}},
     "Which shape is a {name}?",
     N_("Shapes"),
     3,
     nullptr,
     &addShapesGame},
    {msg::SizeGame,
     "SizeBoard",
     BoardShape::SmallAndBig,
     "sizes",
     {"audio/questions/which", "audio/questions/is", "audio/questions/"},
     {{{"things", pictures::kSizeThings}}},
     "Which is {name}?",
     N_("Sizes"),
     5,
     nullptr,
     &addSizeGame},
    {msg::NumberGame,
     "NumberBoard",
     BoardShape::FourCards,
     "numbers",
     {"audio/questions/which-number-is", "audio/numbers/"},
     {{{"numbers", pictures::kNumbers1}, {"numbers", pictures::kNumbers2}, {"numbers", pictures::kNumbers3}}},
     "Which number is ...?",
     N_("Numbers"),
     2,
     nullptr,
     &addNumberGame},
}};

// A game's name is a word of lower-case letters: the history's queries name it as it is.
consteval bool namesAreWords() {
    for (const GameInfo& g : kAppGames) {
        if (!g.name || !*g.name) return false;
        for (const char* c = g.name; *c; ++c)
            if (*c < 'a' || *c > 'z') return false;
    }
    return true;
}
static_assert(namesAreWords());

// The games this build plays: kAppGames, unless a build links a table of its own in place of
// games/GameTable.cpp (the tests add a small game that way).
extern const std::span<const GameInfo> kGames;

// The game started by this message (its row in kGames), or -1.
inline int gameRowByStart(std::string_view start) {
    for (size_t i = 0; i < kGames.size(); ++i)
        if (start == kGames[i].start) return static_cast<int>(i);
    return -1;
}

// The game started by this message, or nullptr.
inline const GameInfo* gameByStart(std::string_view start) {
    const int row = gameRowByStart(start);
    return row < 0 ? nullptr : &kGames[static_cast<size_t>(row)];
}

}  // namespace tl
