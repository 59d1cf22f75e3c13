#include "scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "scenes/EngineDemoScene.h"
#include "scenes/GameScene.h"
#include "scenes/LevelScreen.h"
#include "scenes/StickerScene.h"

namespace tl {

void registerScenes(Engine& engine) {
    // The sprites a scene shows are decoded off the main thread before a background load swaps it in.
    const std::vector<std::string> gameAssets{"sprites/colors",   "sprites/letters",  "sprites/numbers",
                                              "sprites/shapes",   "sprites/things",   "sprites/mascot",
                                              "sprites/backgrounds/game", "sprites/ui", "sprites/particles"};
    engine.registerScene("LevelScreen", buildLevelScreen,
                         {"sprites/levels", "sprites/backgrounds/level", "sprites/ui"});
    engine.registerScene("GameScene", buildGameScene, gameAssets);
    // The other level-picking component names the same scene so.
    engine.registerScene("GameScreen", buildGameScene, gameAssets);
    engine.registerScene("StickerScene", buildStickerScene, {"sprites/backgrounds/sticker", "sprites/ui", "sprites/particles"});
    engine.registerScene("EngineDemo", buildEngineDemoScene);
}

std::string firstScene() {
    return "LevelScreen";
}

}  // namespace tl
