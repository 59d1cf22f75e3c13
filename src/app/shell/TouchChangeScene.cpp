#include "app/shell/TouchChangeScene.h"

#include "app/question/MainAppManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace tl {

void TouchChangeScene::onCreate() {
    SceneObject* music = engine().find("MusicManager");
    if (!music) return;
    engine().log("on");
    if (auto* source = music->get<AudioSource>()) source->setVolume(1.0f);
}

void TouchChangeScene::changeScene(int) {}

void TouchChangeScene::gameSelect(int buttonNumber) {
    engine().bus().publish(this, "PopButton", 1);
    MainAppManager::chooseLevel(engine(), buttonNumber);
    engine().loadSceneInBackground("GameScreen");
}

}  // namespace tl
