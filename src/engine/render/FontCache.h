// The literacy font, opened once per pixel size.

#pragma once

#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace tl {

class Engine;

// Names the font text is drawn in: an asset path without its extension (a .ttf). The app names it
// as it sets up; until then text draws nothing and says so once.
void setTextFont(Engine& engine, std::string asset);

// The app's font (setTextFont), opened once per pixel size. Main thread only.
class FontCache {
  public:
    explicit FontCache(Engine& engine);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // nullptr (logged once) when the font is missing or cannot be opened.
    TTF_Font* font(int pixelSize);

  private:
    Engine& engine_;
    bool ttfReady_ = false;
    bool reported_ = false;
    std::string asset_;  // the font that `path_` was found for
    std::optional<std::filesystem::path> path_;
    std::unordered_map<int, std::unique_ptr<TTF_Font, void (*)(TTF_Font*)>> fonts_;
};

}  // namespace tl
