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
    MainAppManager::chooseLevel(engine(), buttonNumber);
    engine().loadSceneInBackground("GameScene");
}

}  // namespace tl
