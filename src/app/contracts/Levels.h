#pragma once

#include <array>
#include <span>

#include "app/contracts/Games.h"

namespace tl {

// A level the child picks on the level screen: one game at one difficulty.
struct Level {
    int board;  // the game: its row in kGames, and its board's place in the decider's list
    int difficulty;
};

// The app's fixed levels, 0 to 10, in the level screen's order.
inline constexpr std::array<Level, 11> kAppLevels{{{kColorBoard, 1},
                                                   {kLettersBoard, 1},
                                                   {kDifferentBoard, 1},
                                                   {kShapesBoard, 1},
                                                   {kSizeBoard, 1},
                                                   {kNumberBoard, 1},
                                                   {kLettersBoard, 2},
                                                   {kNumberBoard, 2},
                                                   {kColorBoard, 2},
                                                   {kNumberBoard, 3},
                                                   {kLettersBoard, 3}}};
// The mixed level's draw: each fixed level twice, so a uniform draw gives every one the same chance.
inline constexpr std::array<int, 22> kAppMixedDraw{0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  9,
                                                   8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 10};

// The table holds together: each level a game of the table at a difficulty it has, and the draw
// each fixed level exactly twice.
consteval bool levelsHoldTogether() {
    for (const Level& l : kAppLevels) {
        if (l.board < 0 || static_cast<size_t>(l.board) >= kAppGames.size() || l.difficulty < 1) return false;
        const GameInfo& g = kAppGames[static_cast<size_t>(l.board)];
        if (static_cast<size_t>(l.difficulty) > g.sets.size() ||
            !g.sets[static_cast<size_t>(l.difficulty - 1)].folder)
            return false;
    }
    for (size_t level = 0; level < kAppLevels.size(); ++level) {
        int times = 0;
        for (int drawn : kAppMixedDraw) times += drawn == static_cast<int>(level) ? 1 : 0;
        if (times != 2) return false;
    }
    return kAppMixedDraw.size() == 2 * kAppLevels.size();
}
static_assert(levelsHoldTogether());

// The levels and the mixed draw this build plays, beside kGames (games/GameTable.cpp).
extern const std::span<const Level> kLevels;
extern const std::span<const int> kMixedDraw;

// The mixed level is the one after the fixed levels: the level screen's last card.
inline int mixedLevel() {
    return static_cast<int>(kLevels.size());
}
// Every level there is, the mixed one included: the level screen's cards.
inline int levelCount() {
    return mixedLevel() + 1;
}

// Right answers to a set: the score counts to it, and a set of them earns a sticker.
inline constexpr int kSetSize = 5;

}  // namespace tl
