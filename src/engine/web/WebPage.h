#pragma once

namespace tl {

class Engine;
class FrameLoop;

// The browser's side of the frame loop and the page's view of the game.
namespace web {

// Hands the loop's frames to the browser's main loop at the engine's target rate. The browser calls
// back once per frame; nothing here blocks. Does not return: the caller's stack frame, which owns
// the engine and the loop, is kept for as long as the page runs.
[[noreturn]] void runMainLoop(Engine& engine, FrameLoop& loop);

}  // namespace web
}  // namespace tl
