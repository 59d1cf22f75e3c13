#pragma once

// The scenes of the build by name; `scenes/Scenes.cpp` registers a builder under each.
namespace tl::scene {

inline constexpr const char* LevelScreen = "LevelScreen";  // the first scene of a one-child family
inline constexpr const char* GameScene = "GameScene";
// The same game scene under the name TouchChangeScene::gameSelect loads, which no button reaches.
inline constexpr const char* GameScreen = "GameScreen";
inline constexpr const char* StickerScene = "StickerScene";
// The first scene once a family has two children or more: each taps their own picture.
inline constexpr const char* WhoIsPlaying = "WhoIsPlaying";
// A small scene that shows what the engine does (`--scene EngineDemo`).
inline constexpr const char* EngineDemo = "EngineDemo";

}  // namespace tl::scene
