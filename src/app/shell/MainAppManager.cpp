#include "app/shell/MainAppManager.h"

#include "engine/core/Engine.h"

namespace tl {

void MainAppManager::onCreate() {
    // A later scene's copy goes: the first one keeps the level.
    claimInstance(*this, Keep::ForRun);
}

void MainAppManager::chooseLevel(Engine& engine, int level) {
    if (MainAppManager* manager = Instance())
        manager->levelNumber = level;
    else
        engine.log("No MainAppManager to keep the chosen level");
}

}  // namespace tl
