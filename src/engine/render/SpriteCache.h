// The sprite cache: each picture read once and handed out as a shared sprite, and warmed ahead.

#pragma once

#include <SDL2/SDL_pixels.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/FontCache.h"
#include "engine/render/PicturePixels.h"
#include "engine/render/Sprite.h"

namespace tl {

// Reads each picture once and hands out shared sprites. An engine service and the engine's
// asset warmer. Surfaces only; textures belong to the renderer, so this works with no renderer.
//
// SVGs are rasterised for the size they are drawn at (a sprite's pixels are asked for with its
// drawn size; see Sprite::pixels) and kept in the cache directory (EngineOptions::cacheDir,
// under pictures/) by content and pixel size, so a later run reads them back instead of
// rasterising.
//
// Ahead (the default, and a window): warm() makes the pixels on worker threads at the default
// size, get() on the main thread picks them up, and a picture later drawn much larger is made
// again at that size off the main thread. On demand (headless): get() reads only the picture's
// size, and its pixels are made when something first draws or reads them, at the size drawn.
class SpriteCache final : public AssetWarmer {
  public:
    explicit SpriteCache(Engine& engine);
    ~SpriteCache() override;
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The engine's cache, added (and made its warmer) on first use.
    static SpriteCache& install(Engine& engine);

    // "sprites/red" → the SVG (preferred) or PNG; nullptr, logged once, when it is missing or
    // is no picture.
    SpriteRef get(const std::string& assetPath);
    // Text in the literacy font as a picture named by the text (letters, numbers).
    SpriteRef glyph(const std::string& text, SDL_Color color, int pixelHeight);
    // Makes the listed assets' pixels (a folder means every asset below it) off the main thread.
    // Nothing to do on demand.
    std::shared_future<void> warm(const std::vector<std::string>& assetPaths) override;
    // The same for the scene likely to come next, its pixels read into memory too: its first frame
    // then reads nothing from the disk.
    std::shared_future<void> warmAhead(const std::vector<std::string>& assetPaths) override;
    // The next warm makes these first and reads their pixels into memory too (a scene's first
    // frame shows them at once), the rest as usual.
    void showFirst(const std::vector<std::string>& assetPaths);
    // Starts making those named by showFirst now, before the scene that shows them is built (its
    // warm then skips them).
    void startShownFirst();
    // The pictures a first scene hands out for later are made only once its first frame is on
    // the screen (shown()): until then the processor is the window's and the first pictures'.
    void holdLaterUntilShown();
    void shown();
    // The first scene is on the screen: pictures are made at the screen's full density from now
    // on (the browser's first frame shows them made at less), those drawn made again at it.
    void firstSceneShown();
    // Lets go of the pictures only the cache still holds, and tells the listener (the
    // renderer's textures of them).
    void sceneChanged() override;
    bool piecewise() const override;
    // Without worker threads (the browser, or setWorkerThreads(false)) the pictures warmed are
    // made on the main thread a piece at a time: a piece is one picture read or decoded, or one
    // band of a big picture's rows. Runs pieces for about `budgetMs` (at least one when any waits);
    // true while more wait. The caller runs it between frames.
    bool work(double budgetMs);
    void setWorkerThreads(bool on);
    void setReleaseListener(std::function<void()> listener) { releaseListener_ = std::move(listener); }

    FontCache& fonts() { return fonts_; }
    // Pictures decoded or rasterised so far (not those read back from the disk cache), on any
    // thread.
    int decodes() const;
    // Output pixels per reference pixel: the default size of a picture's pixels, and the scale
    // from a drawn size in reference pixels to the output pixels asked for.
    void setSvgDensity(float density);
    float svgDensity() const;
    void setPixelsOnDemand(bool onDemand);
    // True when an earlier run with this cache directory drew pictures, and so left them
    // rasterised in the disk cache at the sizes it drew them.
    bool drewBefore() const;
    // Bytes of rasterised pictures kept in the cache directory at most: past it, the sizes least
    // recently used go first (a window resized through many sizes leaves many).
    static constexpr uintmax_t kDiskBudget = 64ull << 20;
    void setDiskBudget(uintmax_t bytes);

    struct Shared;  // what the pictures share with the cache, and may outlive it with (CachedPicture.h)

  private:
    using Made = PictureMade;
    struct Entry {
        std::shared_future<Made> pending;  // valid while a worker owns the decode
        Task<void> job;                    // that worker's job, while it may not have begun
        SpriteRef sprite;
    };

    SpriteRef finish(const std::string& assetPath, Entry& entry, Made made);
    std::shared_future<void> warmInto(const std::vector<std::string>& assetPaths, bool intoMemory);
    std::vector<std::string> expand(const std::vector<std::string>& assetPaths) const;
    void releaseUnused();
    // The pictures made for later go to the workers.
    void openLaterGate();

    Engine& engine_;
    FontCache fonts_;
    std::shared_ptr<Shared> shared_;
    uintmax_t diskBudget_ = kDiskBudget;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, SpriteRef> glyphs_;
    std::function<void()> releaseListener_;
    std::unordered_set<std::string> shownFirst_;
};

}  // namespace tl
