#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/contracts/Games.h"
#include "app/contracts/Levels.h"
#include "app/contracts/Messages.h"
#include "app/shell/MainAppManager.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class SceneObject;

// Turns the chosen level into a mini-game and difficulty for each question (kLevels; the mixed
// level draws one from kMixedDraw each time): shows that game's board and publishes its start message.
class GameDecider : public ComponentOf<GameDecider> {
  public:
    // Set in the scene: the boards of kGames, in its order.
    std::vector<SceneObject*> gameList;
    WeakRef<MainAppManager> mainAppManager;

    void onCreate() override;

    void decideGame(const BusMessage& message);
    void OnStartGame();

  private:
};

}  // namespace tl
