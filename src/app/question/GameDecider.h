#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/contracts/Games.h"
#include "app/contracts/Messages.h"
#include "app/shell/MainAppManager.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class SceneObject;

// Turns the chosen level into a mini-game and difficulty for each question: shows that game's
// board and publishes its start message.
class GameDecider : public ComponentOf<GameDecider> {
  public:
    struct Level {
        int board;  // the game: index in kGames and in gameList
        int difficulty;
    };
    // Levels 0 to 10.
    static constexpr std::array<Level, 11> kLevels{{{kColorBoard, 1},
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
    static constexpr int kMixedLevel = 11;
    // Each fixed level twice, so a uniform draw gives every one the same chance.
    static constexpr std::array<int, 22> kMixed{0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  9,
                                                8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 10};

    // Set in the scene: the boards of kGames, in its order.
    std::vector<SceneObject*> gameList;
    WeakRef<MainAppManager> mainAppManager;

    void onCreate() override;

    void decideGame(const BusMessage& message);
    void OnStartGame();

  private:
};

}  // namespace tl
