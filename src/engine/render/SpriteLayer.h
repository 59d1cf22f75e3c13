// Many still pictures drawn as one layer, painted once and copied whole each frame.

#pragma once

#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Drawable.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Sprite.h"

namespace tl {

class SpriteRenderer;

// Many still pictures drawn as one: painted once into a picture of the screen's pixel size (again
// when that size changes or the pictures do) and then copied whole each frame, so a frame costs the
// same however many there are. It is painted over black and over white, which gives each pixel's
// colour and cover, so it lies over whatever is drawn under it (which may move) as the separate
// pictures in the same order would, within a step of rounding; pictures that later ones hide
// completely are left out of the painting. The layer takes no pointer.
class SpriteLayer : public ComponentOf<SpriteLayer>, public Drawable {
  public:
    struct Picture {
        SpriteRef sprite;
        WorldRect rect;
    };

    int order = 0;
    // Where the painting is kept for the next run (a file of the data directory), used when its
    // pictures, their pixels and the screen's size are the same; empty (or in the browser): it is
    // painted every run.
    std::filesystem::path cacheFile;
    // Pictures at most painted per frame in a window: a painting of thousands is spread over a few
    // frames and shown once it is whole.
    size_t picturesPerFrame = 80;

    SpriteLayer() = default;
    SpriteLayer(const SpriteLayer& other);
    SpriteLayer& operator=(const SpriteLayer&) = delete;

    // Pictures are drawn in the order they are added, the last on top.
    void add(SpriteRef sprite, const WorldRect& rect);
    void reserve(size_t n) { pictures_.reserve(n); }
    const std::vector<Picture>& pictures() const { return pictures_; }
    // A picture for the kept painting only, drawn above the others from the next run on (this run
    // shows it otherwise, as an object of its own).
    void addForNextTime(SpriteRef sprite, const WorldRect& rect);
    // How many pictures the last painting drew (the others were hidden under later ones); 0 when
    // the kept painting was used.
    size_t paintedLastTime() const { return painted_; }
    bool fromCache() const { return fromCache_; }
    // Painted whole (it may take a few frames).
    bool complete() const { return state_ == State::Done; }

    int drawOrder() const override { return order; }
    std::optional<WorldRect> worldRect() const override;
    void draw(RenderContext& ctx) override;

  private:
    enum class State { Stale, Painting, Done };
    // Which blocks of a picture's pixels show anything, and which are fully opaque.
    struct Coverage {
        SurfacePtr pixels;          // what it was measured on
        int width = 0, height = 0;  // of the pixels
        int blocksAcross = 0, blocksDown = 0;
        std::vector<uint8_t> touched, solid;  // one per block, row after row
    };
    const Coverage& coverageOf(RenderContext& ctx, const SpriteRef& sprite, float w, float h);
    // Goes on finding which pictures show, at most `most` more of them; true once all are seen.
    bool findVisible(RenderContext& ctx, size_t most);
    bool stale(RenderContext& ctx) const;
    bool sharperPixels() const;
    // Starts again: from the kept painting when it fits and may be used, else by painting.
    void start(RenderContext& ctx, bool mayUseKept);
    void paintSome(RenderContext& ctx);
    // What decides the painting: the pictures and where they lie, the size, the renderer.
    uint64_t keyOf(RenderContext& ctx, const std::vector<Picture>& pictures) const;
    bool keeps() const;
    bool loadKept(RenderContext& ctx, uint64_t key);
    // The kept painting is written, and the pictures for the next time laid over it, on the
    // engine's worker thread, in the order asked.
    void keep(SurfacePtr pixels, uint64_t key);
    void keepWithNextTime(RenderContext& ctx);

    std::vector<Picture> pictures_;
    std::vector<Picture> nextTime_;
    State state_ = State::Stale;
    std::vector<size_t> visible_;   // what the painting under way draws, oldest first
    std::vector<uint8_t> covered_;  // while finding them: the screen's cells under opaque pixels
    size_t cullNext_ = 0;           // pictures still to look at, from the newest down
    size_t next_ = 0;
    bool fromCache_ = false;
    bool keptNextTime_ = true;
    size_t nextKept_ = 0;   // of nextTime_, those laid over the kept painting (or asked to be)
    uint64_t keptKey_ = 0;  // the kept painting's key once the jobs asked for are done
    uint64_t key_ = 0;
    std::unordered_map<const Sprite*, Coverage> coverage_;
    RenderContext::TexturePtr baked_{nullptr, SDL_DestroyTexture};
    // While painting: the pictures over black and over white, which give each pixel's cover.
    RenderContext::TexturePtr overBlack_{nullptr, SDL_DestroyTexture},
        overWhite_{nullptr, SDL_DestroyTexture};
    bool dirty_ = true;
    int generation_ = -1;
    std::pair<int, int> bakedSize_{0, 0};
    size_t painted_ = 0;
    std::vector<std::pair<SpriteRef, SurfacePtr>> used_;  // each picture painted, with its pixels
};

}  // namespace tl
