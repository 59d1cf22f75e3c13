// What a drawable draws with: sprites, fills and baked layers recorded as a frame's draw calls.

#pragma once

#include <SDL2/SDL_render.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Drawable.h"
#include "engine/render/Sprite.h"

namespace tl {

class SpriteCache;

// An animation pose applied when drawing only: an offset in world units, a scale about the
// centre and an angle in degrees (counter-clockwise, as the world's y is up).
struct DrawPose {
    Vec3 offset;
    float scale = 1.0f;
    float angle = 0.0f;
};

// What a Drawable draws with: the SDL renderer, the per-renderer textures made from sprites,
// and the sprite cache (fonts included). Main thread only.
//
// Draw calls are recorded during a frame and played onto the renderer by flush(), so a frame
// that asks for exactly what the last one drew can be skipped (see Renderer::render).
class RenderContext {
  public:
    RenderContext(SDL_Renderer* renderer, SpriteCache& sprites);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    SpriteCache& sprites() const { return sprites_; }
    double time() const { return time_; }
    void setTime(double t) { time_ = t; }

    // The sprite's texture for this renderer, made on first use and kept while the sprite lives
    // (and made again when the sprite's pixels change). drawnW × drawnH is the size it is drawn
    // at in reference pixels, which decides the pixels a picture is made with.
    // `opaque`, when given, tells whether every pixel of the texture is opaque.
    SDL_Texture* texture(const SpriteRef& sprite, float drawnW = 0, float drawnH = 0, bool* opaque = nullptr);
    // Draws the sprite stretched over the rectangle, tinted, posed about the rectangle's centre.
    // Negative widths or heights mirror it.
    void drawSprite(const SpriteRef& sprite, const WorldRect& rect, SDL_Color tint, const DrawPose& pose = {},
                    bool flipX = false, bool flipY = false);
    // Draws part of a sprite (in its reference pixels) into a rectangle, unposed.
    void drawSpritePart(const SpriteRef& sprite, const SDL_FRect& part, const WorldRect& rect,
                        SDL_Color tint);
    void fillRect(const WorldRect& rect, SDL_Color color);
    // A rectangle with rounded corners, the radius in world units.
    void fillRoundedRect(const WorldRect& rect, float radius, SDL_Color fill);

    // Whether the renderer turns pictures slowly (SDL's software renderer, which scales, turns and
    // blends each turned copy through surfaces of its own): then a turned picture is drawn upright
    // from a copy turned ahead, at the nearest of kTurnSteps angles (and, drawn out of its own
    // shape, stretched across to the nearest eighth), made once and kept with the picture's texture.
    void setTurnsSlowly(bool slowly) { turnsSlowly_ = slowly; }
    // The surface a software renderer draws into (the window's, or a canvas), when it does, and
    // where the reference screen lies on it (output pixels): then an opaque, upright, untinted
    // picture drawn at the size of its pixels (a background) is copied straight from its pixels,
    // with no texture made of them, so they are held only once.
    using DrawTarget = std::function<SDL_Surface*(SDL_Rect& screen)>;
    void setDrawsInto(DrawTarget target) { drawsInto_ = std::move(target); }
    static constexpr int kTurnSteps = 64;

    // Output pixels per reference pixel across and down, when drawing at a size other than the
    // reference one: rectangles then land on whole output pixels, so a picture drifting by less
    // than a pixel (a slow bob) leaves the frame unchanged instead of making it redraw. 0 leaves
    // them as given.
    void setPixelGrid(float x, float y) {
        gridX_ = x;
        gridY_ = y;
    }
    // On a screen of several device pixels to a CSS pixel (a tablet's), pictures move by this many
    // output pixels at a time (their sizes stay on the output grid): a slow bob redraws as often as
    // on a plain screen, a step no child can tell from one device pixel. 1: every output pixel.
    void setMotionStep(int outputPixels) { motionStep_ = std::max(1, outputPixels); }

    // The size in output pixels of the whole reference screen (the letterboxed area).
    std::pair<int, int> outputPixels() const;
    using TexturePtr = std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)>;
    // Draws what `paint` draws (with the calls above) into `target` instead of the frame, at the
    // output's pixel size and grid, so a copy of it shows exactly what drawing the calls would
    // have; the target is made or remade to fit. The frame that shows it is drawn whole.
    // With `clear` false it paints over what the target holds (its size must still fit); with
    // `shown` false the target is not on screen yet, so the frame need not be drawn whole.
    // The target is cleared to `background` first.
    bool bake(TexturePtr& target, const std::function<void()>& paint, bool clear = true, bool shown = true,
              SDL_Color background = {0, 0, 0, 0});
    // A texture of outputPixels() holding these pixels (ARGB8888, one row after another), laid
    // over what is under it with `blend`.
    bool upload(TexturePtr& target, const void* pixels, int pitch, SDL_BlendMode blend = SDL_BLENDMODE_NONE);
    // The pixels of a target texture (ARGB8888), or of the part `area` (in its pixels), or null.
    SurfacePtr readBack(SDL_Texture* texture, const SDL_Rect* area = nullptr);
    // Copies a texture of outputPixels() over the whole reference screen, pixel for pixel.
    void drawBaked(SDL_Texture* texture);
    // Whether long work may be spread over frames (a window that must keep its frame rate), or
    // must be done within the frame that asks (a screenshot of a headless run).
    bool spreadsWork() const { return spreadsWork_; }
    void setSpreadsWork(bool spread) { spreadsWork_ = spread; }
    // Counts the times baked textures lost their pixels (the renderer's targets were reset).
    int bakedGeneration() const { return bakedGeneration_; }
    void bakedTexturesLost() { ++bakedGeneration_; }

    // Starts recording a frame.
    void beginFrame();
    // True when this frame's draw calls differ from the last flushed frame's (or a texture was
    // made since, which may reuse an old texture's address).
    bool frameChanged() const;
    // The part of the reference screen where this frame differs from the last flushed one
    // (where calls came or went, the span between the calls that match at either end); nullopt
    // when none.
    std::optional<SDL_FRect> changedArea() const;
    // The same as the parts that lie apart (a sticker swaying at the bottom, a hand gliding at the
    // top), each the bounds of the changes that meet or lie close; a few at most.
    std::vector<SDL_FRect> changedAreas() const;
    // Plays the recorded calls onto the renderer and keeps them to compare the next frame with.
    // Given an area (reference pixels, the clip the caller set), only the calls that can touch
    // it are played: the others' pixels would be clipped away anyway.
    void flush(const SDL_Rect* within = nullptr);
    // The same for several areas: for each, `before` (the caller's clip and fill), then the calls
    // that can touch it.
    void flush(const std::vector<SDL_Rect>& areas, const std::function<void(const SDL_Rect&)>& before);
    // The calls of the last flushed frame, and how many of them it played.
    size_t flushedCalls() const { return lastCalls_.size(); }
    size_t playedCalls() const { return played_; }

    static SDL_FRect toScreen(const WorldRect& rect);
    int texturesMade() const { return texturesMade_; }
    size_t textureCount() const { return textures_.size(); }

  private:
    // What every flush ends with: the calls kept to compare with, textures unused for a while let go.
    void flushed();
    struct Cached {
        std::weak_ptr<const Sprite> sprite;
        SurfacePtr pixels;  // what the texture was made from (held, so its address stays unique)
        std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)> texture;
        double lastUsed = 0;  // game time it was last drawn
        bool opaque = false;  // no pixel lets what is behind show through
        // Copies turned ahead (by angle step and stretch); they go with the texture.
        std::unordered_map<int, std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)>> turned;
    };

    // Textures not drawn for this long (game seconds) are let go and made again if the picture
    // returns, so a long run does not keep one for every picture it ever showed.
    static constexpr double kIdleSeconds = 10.0;
    struct Call {
        enum class Kind { Copy, CopyPart, Fill, Rounded, Blit } kind;
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;  // Blit: copied from, at its own size
        SDL_Rect src{};
        SDL_FRect dst{};
        SDL_Color color{};
        float angle = 0.0f;
        int flip = 0;
        float radius = 0.0f;
        // An opaque picture, upright and untinted in alpha, covers what is behind it: copied
        // without blending, which costs a software renderer a fraction of a blend.
        bool opaque = false;
        bool operator==(const Call& o) const;
    };
    // Pictures copied straight from their pixels: a surface over the picture's own pixels (its
    // copy mode set without touching the picture's), and whether every pixel is opaque.
    struct Direct {
        std::weak_ptr<const Sprite> sprite;
        SurfacePtr pixels;
        SurfacePtr view;
        bool opaque = false;
        double lastUsed = 0;
    };
    // The sprite's pixels for drawing at drawnW × drawnH reference pixels: asked for at that size
    // in output pixels (the sprite may make larger ones).
    SurfacePtr pixelsFor(const SpriteRef& sprite, float drawnW, float drawnH) const;
    // The texture of those pixels, made on first use.
    SDL_Texture* textureOf(const SpriteRef& sprite, const SurfacePtr& pixels, bool* opaque);
    // The view to copy the sprite's pixels from when they fill `dst` (reference pixels, on the
    // output grid) one for one and are all opaque; null otherwise.
    SDL_Surface* directPixels(const SpriteRef& sprite, const SurfacePtr& pixels, const SDL_FRect& dst);
    SDL_FRect snapped(SDL_FRect d) const;
    void dropExpired();
    // Draws a turned call upright from a copy turned ahead, where the renderer turns slowly.
    void turnAhead(Call& call, Cached& cached);
    // Keeps the entry's textures until the frame's calls are played.
    void retire(Cached& cached);
    // The textures of pictures no longer held, let go at once (a scene has gone).
    void releaseUnused();
    void record(Call call);
    // The screen area a call can touch: rotated pictures by their turned corners, and a pixel
    // more for the filtering at the edges.
    static SDL_FRect reach(const SDL_FRect& r, float angleDegrees);
    static bool touches(const SDL_FRect& r, const SDL_Rect& area);
    void play(const Call& c);
    void blit(const Call& c);

    SDL_Renderer* renderer_;
    SpriteCache& sprites_;
    double time_ = 0.0;
    float gridX_ = 0.0f;
    float gridY_ = 0.0f;
    int motionStep_ = 1;
    std::unordered_map<const Sprite*, Cached> textures_;
    std::unordered_map<const Sprite*, Direct> direct_;
    std::vector<SurfacePtr> retiredViews_;  // until the next flush, like retired_
    DrawTarget drawsInto_;
    std::vector<std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)>> retired_;  // until the next flush
    int texturesMade_ = 0;
    std::vector<SDL_Texture*> refreshed_;  // given new pixels in place since the last flush
    std::vector<Call> calls_;
    std::vector<Call> lastCalls_;
    bool drawWhole_ = false;  // the last frame's calls may name textures since let go
    int texturesAtLastFlush_ = -1;
    size_t played_ = 0;
    double lastSweep_ = 0.0;
    int bakedGeneration_ = 0;
    bool spreadsWork_ = false;
    bool turnsSlowly_ = false;
};

}  // namespace tl
