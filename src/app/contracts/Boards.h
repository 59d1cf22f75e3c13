#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "app/contracts/Messages.h"

namespace tl {

// The six choice boards of the game scene. The position in `kBoards` is the index the level
// table and the decider's board list use; the game scene creates the objects by `object`, the
// level screen shows `picture` ("sprites/levels/<picture>") on each level's button.
struct BoardInfo {
    const char* object;   // scene object under "GameBoards"
    const char* picture;  // the level screen's picture for it
    const char* start;    // the message that starts one of its questions
};

enum BoardIndex : int { kColorBoard, kLettersBoard, kDifferentBoard, kShapesBoard, kSizeBoard, kNumberBoard };

inline constexpr std::array<BoardInfo, 6> kBoards{{
    {"ColorBoard", "colors", msg::ColorGame},
    {"LettersBoard", "letters", msg::LettersGame},
    {"DifferentBoard", "different", msg::DifferentGame},
    {"ShapesBoard", "shapes", msg::ShapesGame},
    {"SizeBoard", "sizes", msg::SizeGame},
    {"NumberBoard", "numbers", msg::NumberGame},
}};

// The index of the board with this object name, or -1.
constexpr int boardIndex(std::string_view object) {
    for (std::size_t i = 0; i < kBoards.size(); ++i)
        if (object == kBoards[i].object) return static_cast<int>(i);
    return -1;
}

}  // namespace tl
