#include "scenes/Scenes.h"

#include "app/contracts/SceneNames.h"
#include "engine/core/Engine.h"
#include "scenes/EngineDemoScene.h"
#include "scenes/GameScene.h"
#include "scenes/LevelScreen.h"
#include "scenes/StickerScene.h"

namespace tl {

void registerScenes(Engine& engine) {
    // The sprites a scene shows are decoded off the main thread before a background load swaps it in.
    const std::vector<std::string> gameAssets{
        "sprites/colors", "sprites/letters",          "sprites/numbers", "sprites/shapes",   "sprites/things",
        "sprites/mascot", "sprites/backgrounds/game", "sprites/ui",      "sprites/particles"};
    engine.scenes().add(scene::LevelScreen, buildLevelScreen,
                        {"sprites/levels", "sprites/backgrounds/level", "sprites/ui"});
    engine.scenes().add(scene::GameScene, buildGameScene, gameAssets);
    // The other level-picking component names the same scene so.
    engine.scenes().add(scene::GameScreen, buildGameScene, gameAssets);
    engine.scenes().add(scene::StickerScene, buildStickerScene,
                        {"sprites/backgrounds/sticker", "sprites/ui", "sprites/particles"});
    engine.scenes().add(scene::EngineDemo, buildEngineDemoScene);
}

std::string firstScene() {
    return scene::LevelScreen;
}

}  // namespace tl
