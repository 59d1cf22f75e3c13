#include "app/shell/UIButtonScenes.h"

#include "app/question/MainAppManager.h"
#include "engine/core/Engine.h"

namespace tl {

void UIButtonScenes::changeScene(const std::string& SceneName) {
    engine().bus().publish(this, "PopButton", 1);
    engine().loadSceneInBackground(SceneName);
}

void UIButtonScenes::gameSelect(int buttonNumber) {
    engine().bus().publish(this, "PopButton", 1);
    if (MainAppManager* manager = MainAppManager::Instance())
        manager->levelNumber = buttonNumber;
    else
        engine().log("UIButtonScenes: no MainAppManager to keep the level");
    engine().loadSceneInBackground("GameScene");
}

}  // namespace tl
