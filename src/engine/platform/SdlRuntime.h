#pragma once

#include <string>

namespace tl {

// SDL, SDL_ttf and SDL_image for the length of a run: started by the constructor, shut down by
// the destructor, so every way out of `main` stops them. Declare it before the engine, which
// must be gone before SDL stops.
class SdlRuntime {
  public:
    enum class Display {
        Window,   // the platform's video and audio drivers
        Headless  // SDL's dummy drivers unless the environment names others: no display, no sound card
    };

    explicit SdlRuntime(Display display);
    ~SdlRuntime();
    SdlRuntime(const SdlRuntime&) = delete;
    SdlRuntime& operator=(const SdlRuntime&) = delete;

    bool ok() const { return ok_; }
    // Why SDL did not start.
    const std::string& error() const { return error_; }

    // The drivers a headless run uses; the one place they are chosen.
    static void chooseHeadlessDrivers();

  private:
    bool ok_ = false;
    std::string error_;
};

}  // namespace tl
