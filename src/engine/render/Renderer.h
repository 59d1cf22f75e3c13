// Drawing the engine's drawables onto a window or an offscreen canvas, a frame at a time.

#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Sprite.h"

namespace tl {

class Drawable;
class SpriteRenderer;

// Draws the engine's drawables onto a window or an offscreen canvas of the reference size.
// Both factories register the renderer as an engine service and as the engine's presenter,
// and install the SpriteCache.
class Renderer final : public Presenter, public std::enable_shared_from_this<Renderer> {
  public:
    // An offscreen software renderer: needs no display. present() draws nothing, so frames run
    // as fast as they can; render() or screenshot() draw on demand.
    static std::shared_ptr<Renderer> createHeadless(Engine& engine);
    // A resizable window, letterboxed to the reference screen; nullptr (logged) on failure.
    static std::shared_ptr<Renderer> createWindow(Engine& engine, const std::string& title);

    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A window draws the frame when it differs from what is on screen; headless draws nothing.
    void present(Engine& engine) override;
    // Draws the current frame, changed or not.
    void render();
    // Frames drawn and presented, and frames skipped because nothing on screen changed.
    long framesDrawn() const { return framesDrawn_; }
    long framesSkipped() const { return framesSkipped_; }
    // Draws the current frame and writes it as a PNG of the output size. Replaces only a
    // regular file; false (with the reason in `why`) for anything else or a failed write.
    bool screenshot(const std::string& pngPath, std::string* why = nullptr);
    // What the window's event pump (engine/platform/EventPump) tells the renderer: events are
    // about to be read (nothing may still write the window's pixels, which a resize may replace);
    // the window system may have lost or stretched what was shown; the textures' pixels are gone
    // (the frame texture's and every baked one's); the window may have a new size.
    void beforeEvents() { pixelsStarted(); }
    void mustRedraw() { mustRedraw_ = true; }
    void texturesLost();
    void resized();
    // True once the run should end as if the window was closed.
    bool closeAsked() const { return closeRequested_; }

    bool headless() const { return window_ == nullptr; }
    // True while the window is taller than it is wide (a phone or a tablet held upright); never
    // headless, whose screen is the reference one.
    bool portrait() const;
    SDL_Window* window() const { return window_; }
    RenderContext& context() { return *context_; }
    // Where the window keeps its pixels, the part of it the last drawn frame sent to the screen
    // (output pixels); nullopt when it sent the whole window.
    std::optional<SDL_Rect> lastPresented() const { return presented_; }
    static constexpr SDL_Color kSky{150, 210, 245, 255};

    // The average colours of a picture's top and bottom rows; the letterbox bars continue them.
    struct Edges {
        SDL_Color top = kSky;
        SDL_Color bottom = kSky;
    };
    static Edges edgesOf(SDL_Surface* surface);

  private:
    struct Token {};

  public:
    Renderer(Engine& engine, Token) : engine_(engine) {}
    // The size a new window opens at, in window units, and the scale its pictures are made for.
    static constexpr int kWindowWidth = 1280, kWindowHeight = 720;
    static float newWindowPictureScale() { return pictureScale(kWindowWidth, kWindowHeight); }

  private:
    static std::shared_ptr<Renderer> install(Engine& engine, std::shared_ptr<Renderer> r);
    // Output pixels per reference pixel that pictures are made for, for an output size.
    static float pictureScale(int outputW, int outputH);
    SDL_Rect outputViewport() const;
    // Re-fits the letterbox whenever the drawable size changed since the last frame; true then.
    bool followDrawableSize();
    // Records the frame and draws it when it changed (or always); true when drawn.
    bool drawFrame(bool always);
    // Clears to the edge colours of the backmost picture: its top colour above the letterboxed
    // area, its bottom colour below (side bars split at the middle).
    void clearWithBars(const Drawable* back);
    // The drawable as a picture that covers the whole screen, or nullptr.
    static const SpriteRenderer* fillsScreen(const Drawable* d);
    // Repaints the changed part of the frame texture and copies it to the window (or, where the
    // window keeps its pixels, repaints the changed part of the window).
    void drawIntoFrameTexture(const Drawable* back);
    // Repaints an area of the reference screen on the current target, clipped to it; returns the
    // clip (reference pixels).
    SDL_Rect repaint(const SDL_FRect& area);
    // The same for each of several areas.
    void repaint(const std::vector<SDL_FRect>& areas);
    // Clips to an area and fills it with the background's top edge colour, to repaint it.
    void clearForRepaint(const SDL_Rect& clip);
    // The output pixels a rectangle of the reference screen covers, whole pixels outwards.
    SDL_Rect toOutput(const SDL_Rect& reference) const;
    // The window's surface is fresh memory the system hands over a page at a time as it is first
    // written: a worker writes it through while the app sets up (startPixels), and anything that
    // may touch or replace it (a frame, the events, the end) waits for that first (pixelsStarted).
    void startPixels();
    void pixelsStarted();
    // Draws of every kind the frames make, off the screen, once: a GL driver's first use of each
    // then happens before the first frame rather than in it.
    void warmPipeline();

    Engine& engine_;
    SDL_Surface* canvas_ = nullptr;  // headless target
    void* canvasPixels_ = nullptr;   // its pixels (calloc)
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    bool ownsVideo_ = false;
    std::unique_ptr<RenderContext> context_;
    int outputW_ = 0;
    int outputH_ = 0;
    bool mustRedraw_ = true;
    bool keepsWindowPixels_ = false;  // a software renderer, drawing into the window's surface
    // The browser's WebGL canvas keeps its pixels from frame to frame (the page asks for that): the
    // changed part is repainted on it, with no frame texture to copy.
    bool keepsCanvasPixels_ = false;
    // The window surface's memory, which only the job starting it touches until pixelsStarted().
    struct FreshPixels {
        void* at;
        size_t bytes;
    };
    Task<void> pixelsStarting_;
    // The part of the window a partial repaint changed, to send only that (see drawFrame).
    std::optional<SDL_Rect> presented_;
    std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)> frame_{nullptr, SDL_DestroyTexture};
    long framesDrawn_ = 0;
    long framesSkipped_ = 0;
    long framesPresented_ = 0;
    long quitAfterFrames_ = 0;
    bool closeRequested_ = false;  // as if the window was closed
    const Sprite* edgeSprite_ = nullptr;
    Edges edges_;
};

}  // namespace tl
