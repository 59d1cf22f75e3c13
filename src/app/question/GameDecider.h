#pragma once

#include <array>
#include <string>
#include <vector>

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
        int board;          // index in gameList
        const char* start;  // the game's start message
        int difficulty;
    };
    // Levels 0 to 10.
    static constexpr std::array<Level, 11> kLevels{{{0, "ColorGame", 1},
                                                    {1, "LettersGame", 1},
                                                    {2, "DifferentGame", 1},
                                                    {3, "ShapesGame", 1},
                                                    {4, "SizeGame", 1},
                                                    {5, "NumberGame", 1},
                                                    {1, "LettersGame", 2},
                                                    {5, "NumberGame", 2},
                                                    {0, "ColorGame", 2},
                                                    {5, "NumberGame", 3},
                                                    {1, "LettersGame", 3}}};
    static constexpr int kMixedLevel = 11;
    // Each fixed level twice, so a uniform draw gives every one the same chance.
    static constexpr std::array<int, 22> kMixed{0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  9,
                                                8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 10};

    // Set in the scene: colour, letters, odd-one-out, shapes, size, numbers boards.
    std::vector<SceneObject*> gameList;
    WeakRef<MainAppManager> mainAppManager;

    void onCreate() override;
    void onDisable() override;

    void decideGame(const BusMessage& message);
    void OnStartGame();

  private:
    bool subscribed_ = false;
};

}  // namespace tl
