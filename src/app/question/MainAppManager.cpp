#include "app/question/MainAppManager.h"

#include "engine/core/Engine.h"

namespace tl {

WeakRef<MainAppManager> MainAppManager::_instance;

void MainAppManager::onCreate() {
    if (_instance) {
        // A later scene's copy: the first one keeps the level.
        engine().destroy(object());
        return;
    }
    _instance = WeakRef<MainAppManager>(this);
    engine().makePersistent(object());
}

void MainAppManager::chooseLevel(Engine& engine, int level) {
    if (MainAppManager* manager = Instance())
        manager->levelNumber = level;
    else
        engine.log("No MainAppManager to keep the chosen level");
}

}  // namespace tl
