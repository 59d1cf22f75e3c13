/*
 * Turns button presses into background scene loads, announcing each press on the bus first. A
 * picked level is handed to MainAppManager before the load, since that object outlives the scene
 * change.
 */
#include "app/shell/UIButtonScenes.h"

#include "app/contracts/Messages.h"
#include "app/contracts/SceneNames.h"
#include "app/shell/MainAppManager.h"
#include "engine/core/Engine.h"

namespace tl {

void UIButtonScenes::changeScene(const std::string& SceneName) {
    engine().bus().publish(this, msg::PopButton, 1);
    engine().scenes().loadInBackground(SceneName);
}

void UIButtonScenes::gameSelect(int buttonNumber) {
    engine().bus().publish(this, msg::PopButton, 1);
    MainAppManager::chooseLevel(engine(), buttonNumber);
    engine().scenes().loadInBackground(scene::GameScene);
}

}  // namespace tl
