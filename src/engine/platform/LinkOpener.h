#pragma once

#include <string>
#include <string_view>

namespace tl {

class Engine;

// Opens an address outside the app: the system browser, mail program or store. SDL_OpenURL
// hands the address to the platform directly; no shell ever sees it. Every opened address is
// recorded as a "url" trace event; in record-only mode (headless runs, tests) that is all that
// happens, so scripts can check what would have opened.
class LinkOpener {
  public:
    enum class Mode { Open, RecordOnly };

    LinkOpener(Engine& engine, Mode mode) : engine_(engine), mode_(mode) {}

    // False when the address is refused (an unknown scheme, control characters) or the platform
    // could not open it; either is logged once.
    bool open(const std::string& url);

    // Only web, mail and store addresses leave the app, so a downloaded link cannot reach a
    // local file or a custom handler.
    static bool acceptable(std::string_view url);

  private:
    Engine& engine_;
    Mode mode_;
};

// Opens through the engine's LinkOpener; logs and returns false when there is none.
bool openLink(Engine& engine, const std::string& url);

}  // namespace tl
