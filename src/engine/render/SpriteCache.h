#pragma once

#include <SDL2/SDL_pixels.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/FontCache.h"
#include "engine/render/Sprite.h"

namespace tl {

// Decodes each picture once and hands out shared sprites. An engine service and the engine's
// asset warmer: warm() decodes on a worker thread, get() on the main thread picks the result up.
// Surfaces only; textures belong to the renderer, so this works with no renderer at all.
class SpriteCache final : public AssetWarmer {
  public:
    explicit SpriteCache(Engine& engine);
    ~SpriteCache() override;
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The engine's cache, added (and made its warmer) on first use.
    static SpriteCache& install(Engine& engine);

    // "sprites/red" → the SVG (preferred) or PNG; nullptr, logged once, when it is missing.
    SpriteRef get(const std::string& assetPath);
    // Text in the literacy font as a picture named by the text (letters, numbers).
    SpriteRef glyph(const std::string& text, SDL_Color color, int pixelHeight);
    // Decodes the listed assets (a folder means every asset below it) off the main thread.
    std::shared_future<void> warm(const std::vector<std::string>& assetPaths) override;

    FontCache& fonts() { return fonts_; }
    // Pictures decoded so far (rasterised or read from their file, not from the disk cache), on
    // any thread.
    int decodes() const { return decodes_.load(); }
    // Pixels per reference pixel when rasterising SVGs.
    void setSvgDensity(float density) { svgDensity_ = density; }

  private:
    struct Decoded {
        SurfacePtr surface;
        int width = 0;
        int height = 0;
        std::string error;
    };
    struct Entry {
        std::shared_future<Decoded> pending;  // valid while a worker owns the decode
        SpriteRef sprite;
    };

    static Decoded decode(const std::filesystem::path& file, float svgDensity,
                          const std::filesystem::path& pixelDir, std::atomic<int>& counter);
    SpriteRef finish(const std::string& assetPath, Entry& entry, Decoded decoded);
    std::vector<std::string> expand(const std::vector<std::string>& assetPaths) const;
    void releaseUnused();

    Engine& engine_;
    FontCache fonts_;
    float svgDensity_ = 1.0f;
    std::filesystem::path pixelDir_;  // rasterised SVGs kept between runs; empty: none
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, SpriteRef> glyphs_;
    std::vector<std::shared_future<void>> jobs_;
    std::atomic<int> decodes_{0};
};

}  // namespace tl
