#pragma once

#include <string>

namespace tl {

// The item the next question of a game is to ask, left by whoever chose that game for a reason
// (the practice of the tricky items on the mixed level). An engine service; a game takes it at
// its question start, and a hint for another game is dropped unused.
struct QuestionHint {
    std::string game;  // the game's start message, "LettersGame"
    std::string item;  // the target's name, "D"

    // The item hinted for `forGame`, or "" when there is none; either way the hint is used up.
    std::string take(const std::string& forGame) {
        std::string out = game == forGame ? item : std::string();
        game.clear();
        item.clear();
        return out;
    }
};

}  // namespace tl
