/*
 * Brings the music back to full volume on creation, when a music manager is registered, and turns
 * a picked level into a background scene load.
 */
#include "app/shell/TouchChangeScene.h"

#include "app/contracts/Messages.h"
#include "app/contracts/SceneNames.h"
#include "app/shell/MainAppManager.h"
#include "app/shell/MusicManager.h"
#include "engine/core/Engine.h"

namespace tl {

void TouchChangeScene::onCreate() {
    MusicManager* music = MusicManager::Instance();
    if (!music) return;
    engine().log("on");
    music->setVolume(1.0f);
}

void TouchChangeScene::gameSelect(int buttonNumber) {
    engine().bus().publish(this, msg::PopButton, 1);
    // Kept before the load is requested, so the next scene can find the level on the persistent
    // manager.
    MainAppManager::chooseLevel(engine(), buttonNumber);
    engine().scenes().loadInBackground(scene::GameScreen);
}

}  // namespace tl
