#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/contracts/Boards.h"
#include "app/contracts/Messages.h"
#include "app/question/MainAppManager.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class SceneObject;

// Turns the chosen level into a mini-game and difficulty for each question: shows that game's
// board and publishes its start message.
class GameDecider : public ComponentOf<GameDecider> {
  public:
    struct Level {
        int board;          // index in kBoards and in gameList
        const char* start;  // the game's start message
        int difficulty;
    };
    // Levels 0 to 10.
    static constexpr std::array<Level, 11> kLevels{{{kColorBoard, msg::ColorGame, 1},
                                                    {kLettersBoard, msg::LettersGame, 1},
                                                    {kDifferentBoard, msg::DifferentGame, 1},
                                                    {kShapesBoard, msg::ShapesGame, 1},
                                                    {kSizeBoard, msg::SizeGame, 1},
                                                    {kNumberBoard, msg::NumberGame, 1},
                                                    {kLettersBoard, msg::LettersGame, 2},
                                                    {kNumberBoard, msg::NumberGame, 2},
                                                    {kColorBoard, msg::ColorGame, 2},
                                                    {kNumberBoard, msg::NumberGame, 3},
                                                    {kLettersBoard, msg::LettersGame, 3}}};
    static constexpr int kMixedLevel = 11;
    // Each fixed level twice, so a uniform draw gives every one the same chance.
    static constexpr std::array<int, 22> kMixed{0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  9,
                                                8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 10};

    // Set in the scene: the boards of kBoards, in its order.
    std::vector<SceneObject*> gameList;
    WeakRef<MainAppManager> mainAppManager;

    void onCreate() override;

    void decideGame(const BusMessage& message);
    void OnStartGame();

  private:
};

// Each level starts the game of the board it shows.
constexpr bool levelsMatchBoards() {
    for (const GameDecider::Level& l : GameDecider::kLevels)
        if (std::string_view(l.start) != kBoards[static_cast<size_t>(l.board)].start) return false;
    return true;
}
static_assert(levelsMatchBoards(), "a level starts another board's game");

}  // namespace tl
