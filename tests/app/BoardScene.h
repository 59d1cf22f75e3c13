#pragma once

#include <string>

#include "app/contracts/Games.h"
#include "engine/core/Engine.h"
#include "support/TestSupport.h"

namespace tl {
class ColorGame;
class GameDecider;
}  // namespace tl

namespace tl::test {

// Every board of kGames with pictures of our own, so the tests do not depend on the shipped ones:
// the colour game has five difficulty-1 pictures "c0".."c4" and six difficulty-2 pictures
// "d0".."d5"; letters "la"/"lb"/"lc" (5, 6, 7), numbers "na"/"nb"/"nc" (5, 6, 10), shapes
// "s0".."s7", odd one out "o0".."o11", sizes "z0".."z5" (a game not named in BoardScene.cpp:
// "<name><difficulty>-0".., as many as its row names). Each board has its answer buttons
// (btn0..btn3; a small-and-big board btn0 and a bigger btn1) and its flight spot "board"; then the
// caption, the progress text and a decider over the boards. The level manager is created first so
// the decider finds it. A trivial "StickerScene" is registered next to it.
void registerBoardScene(Engine& engine, int level);
inline constexpr const char* kBoardScene = "Board";

ColorGame& colorGame(Engine& engine);
GameDecider& decider(Engine& engine);
SceneObject& button(Engine& engine, int slot);
// Name of the picture an answer button shows ("" for none).
std::string pictureOn(Engine& engine, int slot);
std::string textOf(Engine& engine, const std::string& object);

}  // namespace tl::test
