#pragma once

#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"

namespace tl {

// Keeps the chosen level for the whole run, on the persistent object "MainAppManager".
class MainAppManager : public ComponentOf<MainAppManager>, public SingleInstance<MainAppManager> {
  public:
    int levelNumber = 0;

    void onCreate() override;

    // What a level button does before opening the game: keeps the level on the registered
    // instance, or logs that there is none to keep it.
    static void chooseLevel(Engine& engine, int level);
};

}  // namespace tl
