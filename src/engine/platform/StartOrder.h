#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/SdlRuntime.h"
#include "engine/store/StoreDatabase.h"

namespace tl {

class Engine;
class Renderer;

// The order a run starts its parts in. What comes first decides how soon the first frame shows:
// the parts open libraries and start threads, and on Linux each of those waits for the others.
// - The processor share is settled before any thread starts: the threads a process starts later
//   take its core affinity with them.
// - The headless runner's signal handlers come before SDL's, so SDL leaves SIGINT and SIGTERM to
//   them.
// - A window opens while the process has one thread where it can: Xlib's input method reads its
//   compose table a character at a time, and once there are threads every read takes a lock
//   (several milliseconds in all).
// - While the loader opens a library no thread can start, and a library opened beside a window
//   makes the window wait: SDL_mixer (see MixerLibrary) opens after the window's own libraries.
// - On a first run the first scene's pictures must be rasterised: that starts before the window,
//   and goes on while it opens; where they wait in the disk cache they are read after it.
// Declare it before the engine, which must be gone before SDL stops.
class StartOrder {
  public:
    enum class Run { Window, Headless };

    // Everything before the engine: the processor share, the signal handlers, SDL.
    explicit StartOrder(Run run);
    // Once the engine (and its workers) exist: a headless run opens SDL_mixer on a worker at once.
    void engineMade(Engine& engine) const;

    bool ok() const { return sdl_.ok(); }
    // Why SDL did not start.
    const std::string& error() const { return sdl_.error(); }

    struct Window {
        std::shared_ptr<Renderer> renderer;             // nullptr when it could not be made (SDL_GetError)
        std::shared_ptr<StoreDatabase::Opening> store;  // being opened on a worker
    };
    // Opens the window titled `title`, with what goes ahead of the app's set-up started around it:
    // the pictures of the first scene (`firstPictures`, those it shows at once; null when the run
    // opens on another scene), the store and SDL_mixer. The pictures the first scene shows later
    // wait until its first frame is shown.
    Window openWindow(Engine& engine, const std::string& title,
                      const std::vector<std::string>* firstPictures);

  private:
    Run run_;
    bool before_;  // the steps before SDL, taken first: declared before it
    SdlRuntime sdl_;
};

}  // namespace tl
