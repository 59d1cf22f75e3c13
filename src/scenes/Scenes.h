#pragma once

#include <string>
#include <vector>

namespace tl {

class Engine;
class Scene;

// One scene of the build: its name, its builder and the asset folders to warm before it opens.
struct SceneEntry {
    const char* name;
    void (*build)(Scene&);
    std::vector<std::string> warm;
    // Started when the scene is asked for, while the one before it still runs.
    void (*prepare)(Engine&) = nullptr;
    // The scene a child usually goes to from here; where pictures are made between frames (the
    // browser) its pictures are made while this one waits.
    const char* next = nullptr;
};

// Every scene of the build; the one list.
const std::vector<SceneEntry>& sceneTable();
// Registers every scene of the table with the engine.
void registerScenes(Engine& engine);
// The scene the app opens first for one child (and before the family is known).
std::string firstScene();
// The scene the app opens first for the engine's family: who is playing, once there are several.
std::string firstScene(const Engine& engine);
// Plays as the family's child `index` (0 the first) from now on; false, with the reason, when the
// family has no such child.
bool playAsChild(Engine& engine, int index, std::string* why);
// The pictures the first scene shows at once (not its panels'): a window reads their pixels into
// memory while it starts, so its first frame reads none from the disk.
std::vector<std::string> firstScenePictures();

}  // namespace tl
