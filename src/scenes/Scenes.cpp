/*
 * Holds the table of scenes and passes its rows to the engine, which then knows each scene by
 * name. It also picks the opening scene from the number of children in the family and switches the
 * current child. The table is built once, on first use, and shared by reference, so registration
 * and other readers see the same rows.
 */
#include "scenes/Scenes.h"

#include <set>

#include "app/contracts/Games.h"
#include "app/contracts/SceneNames.h"
#include "app/family/Children.h"
#include "app/rewards/StickerController.h"
#include "engine/core/Engine.h"
#include "scenes/EngineDemoScene.h"
#include "scenes/GameScene.h"
#include "scenes/LevelScreen.h"
#include "scenes/StickerScene.h"
#include "scenes/WhoIsPlayingScene.h"

namespace tl {

namespace {

// The games' picture folders (each once, by name) and what every game scene shows.
std::vector<std::string> gameAssets() {
    // The set drops repeats: two picture sets with the same folder give one entry. Sets without a
    // folder are skipped.
    std::set<std::string> folders;
    for (const GameInfo& g : kGames)
        for (const PictureSet& set : g.sets)
            if (set.folder) folders.insert(std::string("sprites/") + set.folder);
    std::vector<std::string> out(folders.begin(), folders.end());
    for (const char* shown :
         {"sprites/mascot", "sprites/backgrounds/game", "sprites/ui", "sprites/particles"})
        out.emplace_back(shown);
    return out;
}

}  // namespace

const std::vector<SceneEntry>& sceneTable() {
    // The assets to warm are decoded off the main thread before a load swaps the scene in; a test
    // builds every scene after warming exactly these and fails if the builder decodes anything more.
    static const std::vector<std::string> kGameAssets = gameAssets();
    // Fields are filled by position, so a row with a `next` but no `prepare` has to write nullptr
    // in between; rows that stop early leave both null. kGameAssets comes first because the two
    // game rows copy it.
    static const std::vector<SceneEntry> table{
        {scene::LevelScreen,
         buildLevelScreen,
         {"sprites/levels", "sprites/backgrounds/level", "sprites/ui", "sprites/mascot", "sprites/parent",
          "sprites/children"},
         nullptr,
         scene::GameScene},
        {scene::WhoIsPlaying,
         buildWhoIsPlaying,
         {"sprites/backgrounds/level", "sprites/children", "sprites/mascot", "sprites/ui"},
         nullptr,
         scene::LevelScreen},
        {scene::GameScene, buildGameScene, kGameAssets},
        // The other level-picking component names the same scene so.
        {scene::GameScreen, buildGameScene, kGameAssets},
        {scene::StickerScene,
         buildStickerScene,
         {"sprites/backgrounds/sticker", "sprites/ui", "sprites/particles", "sprites/stickers",
          "sprites/mascot"},
         StickerController::prepareBook,
         scene::LevelScreen},
        {scene::EngineDemo,
         buildEngineDemoScene,
         {"sprites/backgrounds/game", "sprites/colors", "sprites/ui"}},
    };
    return table;
}

void registerScenes(Engine& engine) {
    // A null `next` is passed on as an empty name.
    for (const SceneEntry& e : sceneTable())
        engine.scenes().add(e.name, e.build, e.warm, e.prepare, e.next ? e.next : "");
}

std::string firstScene() {
    return scene::LevelScreen;
}

std::string firstScene(const Engine& engine) {
    // One child, or no Children service, leads straight to the level screen; two or more lead to
    // the choice of player.
    const Children* family = engine.service<Children>();
    return family && family->count() > 1 ? scene::WhoIsPlaying : firstScene();
}

bool playAsChild(Engine& engine, int index, std::string* why) {
    Children* family = engine.service<Children>();
    // The sign is checked before the cast, since -1 as a size_t would become a huge index. `why`
    // may be null and is left untouched on success.
    if (family && index >= 0 && family->select(static_cast<size_t>(index))) return true;
    if (why)
        *why = "no child " + std::to_string(index) + ": the family has " +
               std::to_string(family ? family->count() : 1) + " (counted from 0)";
    return false;
}

// Each path lies in a folder that the LevelScreen row of the table warms as well.
std::vector<std::string> firstScenePictures() {
    return {"sprites/backgrounds/level", "sprites/levels",      "sprites/ui/levelcard",
            "sprites/ui/star",           "sprites/mascot/idle", "sprites/parent/gear"};
}

}  // namespace tl
