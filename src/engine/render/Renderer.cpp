// Drawing the engine's drawables onto a window or an offscreen canvas, a frame at a time.

#include "engine/render/Renderer.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/base/Files.h"
#include "engine/core/Drawable.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPlatform.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

Renderer::~Renderer() {
    frame_.reset();
    pixelsStarted();
    context_.reset();  // textures before their renderer
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (canvas_) SDL_FreeSurface(canvas_);
    std::free(canvasPixels_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::shared_ptr<Renderer> Renderer::install(Engine& engine, std::shared_ptr<Renderer> r) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    r->context_ = std::make_unique<RenderContext>(r->sdl_, SpriteCache::install(engine));
    SDL_RendererInfo info{};
    r->context_->setTurnsSlowly(SDL_GetRendererInfo(r->sdl_, &info) == 0 &&
                                (info.flags & SDL_RENDERER_SOFTWARE));
    // A software renderer drawing into a surface it keeps: the headless canvas, or the window's own.
    if (r->canvas_ || r->keepsWindowPixels_)
        r->context_->setDrawsInto([self = r.get()](SDL_Rect& screen) {
            screen = self->outputViewport();
            return self->canvas_ ? self->canvas_ : SDL_GetWindowSurface(self->window_);
        });
    engine.addService(r);
    engine.setPresenter(r.get());
    return r;
}

std::shared_ptr<Renderer> Renderer::createHeadless(Engine& engine) {
    auto r = std::make_shared<Renderer>(engine, Token{});
    // The canvas's pixels come from calloc, whose fresh pages stay untouched until drawn on: SDL
    // would clear its own 8 MB at once, most of a headless start's page faults, for runs that
    // mostly never draw.
    constexpr int kPitch = kRefWidth * 4;
    r->canvasPixels_ = std::calloc(static_cast<size_t>(kPitch) * kRefHeight, 1);
    if (r->canvasPixels_)
        r->canvas_ = SDL_CreateRGBSurfaceWithFormatFrom(r->canvasPixels_, kRefWidth, kRefHeight, 32, kPitch,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (r->canvas_) r->sdl_ = SDL_CreateSoftwareRenderer(r->canvas_);
    if (!r->sdl_) {
        engine.warn(std::string("Cannot make the offscreen renderer: ") + SDL_GetError());
        return nullptr;
    }
    // Headless, pictures are drawn only for a screenshot: their pixels wait until then.
    SpriteCache::install(engine).setPixelsOnDemand(true);
    return install(engine, std::move(r));
}

std::shared_ptr<Renderer> Renderer::createWindow(Engine& engine, const std::string& title) {
    auto r = std::make_shared<Renderer>(engine, Token{});
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine.warn(std::string("Cannot start video: ") + SDL_GetError());
        return nullptr;
    }
    r->ownsVideo_ = true;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // A pixel for each of the screen's pixels where it is denser than its logical size (a browser
    // on a phone or a laptop's retina screen); pointer positions stay in the window's units.
    r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                                  kWindowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!r->window_) {
        engine.warn(std::string("Cannot open the window: ") + SDL_GetError());
        return nullptr;
    }
    r->sdl_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!r->sdl_) r->sdl_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r->sdl_) {
        engine.warn(std::string("Cannot make a renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RenderSetLogicalSize(r->sdl_, kRefWidth, kRefHeight);
    SDL_RendererInfo info{};
    r->keepsWindowPixels_ = SDL_GetRendererInfo(r->sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // Touch comes as finger events; the mouse copies SDL makes of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // nor finger copies of the mouse
    SDL_StopTextInput();                            // until a field takes the focus
    // For measuring start and idle costs: end the run after this many frames.
    if (const char* n = SDL_getenv("TAPALONG_QUIT_AFTER_FRAMES")) r->quitAfterFrames_ = std::atol(n);
    r->keepsCanvasPixels_ = !r->keepsWindowPixels_ && canvasKeepsPixels();
    // Only where there are workers to start the pixels on: the browser has none (and a read back
    // from WebGL, which the warming ends with, waits for the GPU).
    if (engine.workers().threads() > 0) {
        if (r->keepsWindowPixels_)
            r->startPixels();
        else
            r->warmPipeline();
    }
    auto installed = install(engine, std::move(r));
    installed->context_->setSpreadsWork(true);
    // Pictures are rasterised for the window's pixels, not the larger reference screen: less to
    // decode, upload and keep. (Headless keeps the reference size, which screenshots have.)
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(installed->sdl_, &ow, &oh) == 0 && ow > 0 && oh > 0)
        SpriteCache::install(engine).setSvgDensity(pictureScale(ow, oh));
    return installed;
}

void Renderer::warmPipeline() {
    // A GL driver that rasterises in software (Mesa's llvmpipe) compiles its code for each kind of
    // draw the first time it is asked for one: a few tiny draws of every kind the frames make
    // (into a target texture and onto the window, opaque and blended, tinted and turned, a
    // filled rectangle), finished by reading a pixel back, take that out of the first frame.
    SDL_Texture* picture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    SDL_Texture* target = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    if (picture && target && SDL_SetRenderTarget(sdl_, target) == 0) {
        std::array<Uint32, 16> pixels{};
        pixels.fill(0x80ff8040u);
        SDL_UpdateTexture(picture, nullptr, pixels.data(), 4 * sizeof(Uint32));
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
        const SDL_Rect square{0, 0, 4, 4};
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderFillRect(sdl_, nullptr);
        SDL_RenderCopy(sdl_, picture, nullptr, &square);
        SDL_SetTextureColorMod(picture, 200, 100, 50);
        SDL_RenderCopyEx(sdl_, picture, nullptr, &square, 30.0, nullptr, SDL_FLIP_NONE);
        SDL_SetTextureColorMod(picture, 255, 255, 255);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 128);
        SDL_RenderFillRect(sdl_, &square);
        SDL_SetRenderTarget(sdl_, nullptr);
        SDL_RenderCopy(sdl_, target, nullptr, &square);
        SDL_RenderCopy(sdl_, picture, nullptr, &square);
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(sdl_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
    }
    if (target) SDL_DestroyTexture(target);
    if (picture) SDL_DestroyTexture(picture);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
}

void Renderer::startPixels() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !surface->pixels) return;
    // The first frame's clear would otherwise take every page on the main thread (a few ms for
    // a 1280×720 window). The frame waits for it soon.
    pixelsStarting_ = engine_.workers().submit(
        JobPriority::Frame, [](FreshPixels p) { std::memset(p.at, 0, p.bytes); },
        FreshPixels{surface->pixels, static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h)});
}

void Renderer::pixelsStarted() {
    if (pixelsStarting_.valid()) pixelsStarting_.take();
}

float Renderer::pictureScale(int outputW, int outputH) {
    const float scale =
        std::min(static_cast<float>(outputW) / kRefWidth, static_cast<float>(outputH) / kRefHeight);
    return std::clamp(scale, 0.25f, 1.0f);
}

void Renderer::present(Engine&) {
    if (headless()) return;
    ++framesPresented_;
    if (quitAfterFrames_ > 0 && framesPresented_ >= quitAfterFrames_) closeRequested_ = true;
    // Nobody sees a minimised or hidden window: draw nothing, and everything once it is back.
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) {
        mustRedraw_ = true;
        return;
    }
    drawFrame(false);
}

bool Renderer::followDrawableSize() {
    // SDL updates the letterbox from its size-changed event, which a switch to full screen does
    // not always send (or sends before the drawable has its new size); the output size itself
    // is the truth, and SDL's scale must fit it.
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0) return false;
    SDL_Rect vp = outputViewport();
    float sx = 0, sy = 0;
    SDL_RenderGetScale(sdl_, &sx, &sy);
    const bool fits = std::fabs(sx * kRefWidth - static_cast<float>(vp.w)) <= 1.0f &&
                      std::fabs(sy * kRefHeight - static_cast<float>(vp.h)) <= 1.0f;
    if (w == outputW_ && h == outputH_ && fits) return false;
    outputW_ = w;
    outputH_ = h;
    SDL_RenderSetLogicalSize(sdl_, kRefWidth, kRefHeight);
    vp = outputViewport();
    if (context_) {
        context_->setPixelGrid(static_cast<float>(vp.w) / kRefWidth, static_cast<float>(vp.h) / kRefHeight);
        context_->setMotionStep(motionStepPixels());
        // Pictures drawn from now on ask for pixels at the new size (larger ones come off the
        // main thread).
        if (w > 0 && h > 0) context_->sprites().setSvgDensity(pictureScale(w, h));
    }
    return true;
}

void Renderer::texturesLost() {
    mustRedraw_ = true;
    if (context_) context_->bakedTexturesLost();
}

void Renderer::resized() {
    if (followDrawableSize()) mustRedraw_ = true;
}

void Renderer::render() {
    drawFrame(true);
}

bool Renderer::drawFrame(bool always) {
    pixelsStarted();
    if (!headless() && followDrawableSize()) mustRedraw_ = true;
    context_->setTime(engine_.time());
    context_->beginFrame();
    const auto drawables = engine_.scenes().drawables();
    // Pictures drawn for the first time (a scene just built) are read from the disk cache side by
    // side rather than one after another as each is drawn.
    if (!headless())
        for (const auto& [drawable, component] : drawables)
            if (const auto* sr = dynamic_cast<const SpriteRenderer*>(drawable); sr && sr->sprite)
                sr->sprite->readAhead();
    for (const auto& [drawable, component] : drawables) drawable->draw(*context_);
    // A frame that asks for exactly what is on screen already is not drawn again: at rest the
    // window costs almost nothing.
    if (!always && !mustRedraw_ && !context_->frameChanged()) {
        ++framesSkipped_;
        return false;
    }
    // What shows at the picture's edges: the frontmost opaque picture that fills the screen (a
    // full-screen hint over the game), else the backmost drawable.
    const Drawable* back = drawables.empty() ? nullptr : drawables.front().first;
    for (auto it = drawables.rbegin(); it != drawables.rend(); ++it)
        if (const auto* sr = fillsScreen(it->first); sr && sr->color.a == 255) {
            back = sr;
            break;
        }
    presented_.reset();
    if (headless()) {
        clearWithBars(back);
        context_->flush();
    } else {
        drawIntoFrameTexture(back);
    }
    mustRedraw_ = false;
    if (presented_) {
        // The window's surface changed only there: only that part goes to the screen (sending the
        // whole of it cost the window system a copy of every pixel, several ms a frame).
        SDL_RenderFlush(sdl_);
        if (SDL_UpdateWindowSurfaceRects(window_, &*presented_, 1) != 0) SDL_RenderPresent(sdl_);
    } else {
        SDL_RenderPresent(sdl_);
    }
    // The first frame is on the screen: pictures kept for later may be made now.
    if (++framesDrawn_ == 1) context_->sprites().shown();
    return true;
}

void Renderer::drawIntoFrameTexture(const Drawable* back) {
    // The picture is kept in a texture of the letterboxed area's pixel size; a frame repaints
    // only the part that changed (a bobbing mascot, say) and then copies the whole texture to
    // the window, which costs about what clearing it does.
    if (framesDrawn_ == 0) {
        // The first picture goes straight to the window, to show as soon as it can (a software
        // rasteriser pays dearly for the extra full-size copy); the next drawn frame makes the
        // texture and fills it whole.
        clearWithBars(back);
        context_->flush();
        return;
    }
    const SDL_FRect all{0, 0, static_cast<float>(kRefWidth), static_cast<float>(kRefHeight)};
    if (keepsWindowPixels_) {
        // A software renderer draws into the window's own surface, which keeps its pixels from
        // frame to frame: the changed part is repainted there, with no frame texture to keep and
        // copy (the bars are drawn only with a whole frame).
        if (mustRedraw_) {
            clearWithBars(back);
            context_->flush();
            return;
        }
        presented_ = toOutput(repaint(context_->changedArea().value_or(SDL_FRect{0, 0, 0, 0})));
        return;
    }
    if (keepsCanvasPixels_) {
        // Only the changed part is drawn, onto the pixels the canvas kept: the browser's GPU work
        // for a bobbing mascot is the mascot's rectangle, and no frame texture is switched to.
        // A new background (the bars continue its edges) is a whole frame too.
        const SpriteRenderer* fill = fillsScreen(back);
        const Sprite* edge = fill && fill->sprite ? fill->sprite.get() : nullptr;
        if (mustRedraw_ || edge != edgeSprite_) {
            clearWithBars(back);
            context_->flush();
        } else {
            repaint(context_->changedAreas());
        }
        return;
    }
    const SDL_Rect vp = outputViewport();
    int tw = 0, th = 0;
    if (frame_) SDL_QueryTexture(frame_.get(), nullptr, nullptr, &tw, &th);
    if (!frame_ || tw != vp.w || th != vp.h) {
        frame_.reset(SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       std::max(vp.w, 1), std::max(vp.h, 1)));
        // Copied pixel for pixel: no filtering to pay for.
        if (frame_) SDL_SetTextureScaleMode(frame_.get(), SDL_ScaleModeNearest);
        mustRedraw_ = true;
    }
    const std::optional<SDL_FRect> changed = mustRedraw_ ? all : context_->changedArea();
    if (!frame_ || SDL_SetRenderTarget(sdl_, frame_.get()) != 0) {
        // No render targets: the whole frame straight to the window.
        clearWithBars(back);
        context_->flush();
        return;
    }
    SDL_RenderSetScale(sdl_, static_cast<float>(vp.w) / kRefWidth, static_cast<float>(vp.h) / kRefHeight);
    repaint(changed.value_or(SDL_FRect{0, 0, 0, 0}));
    SDL_SetRenderTarget(sdl_, nullptr);
    clearWithBars(back);
    const SDL_Rect whole{0, 0, kRefWidth, kRefHeight};
    SDL_RenderCopy(sdl_, frame_.get(), nullptr, &whole);
}

SDL_Rect Renderer::toOutput(const SDL_Rect& r) const {
    const SDL_Rect vp = outputViewport();
    const double sx = static_cast<double>(vp.w) / kRefWidth, sy = static_cast<double>(vp.h) / kRefHeight;
    const int x0 = std::max(vp.x, vp.x + static_cast<int>(std::floor(r.x * sx)));
    const int y0 = std::max(vp.y, vp.y + static_cast<int>(std::floor(r.y * sy)));
    const int x1 = std::min(vp.x + vp.w, vp.x + static_cast<int>(std::ceil((r.x + r.w) * sx)));
    const int y1 = std::min(vp.y + vp.h, vp.y + static_cast<int>(std::ceil((r.y + r.h) * sy)));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

namespace {
// Whole reference pixels around an area, and one more for the pixels a scaled edge touches.
SDL_Rect clipAround(const SDL_FRect& a) {
    return {static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
            static_cast<int>(std::ceil(a.w)) + 1, static_cast<int>(std::ceil(a.h)) + 1};
}
}  // namespace

void Renderer::clearForRepaint(const SDL_Rect& clip) {
    SDL_RenderSetClipRect(sdl_, &clip);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, edges_.top.r, edges_.top.g, edges_.top.b, 255);
    SDL_RenderFillRect(sdl_, &clip);
}

SDL_Rect Renderer::repaint(const SDL_FRect& a) {
    const SDL_Rect clip = clipAround(a);
    clearForRepaint(clip);
    context_->flush(&clip);
    SDL_RenderSetClipRect(sdl_, nullptr);
    return clip;
}

void Renderer::repaint(const std::vector<SDL_FRect>& areas) {
    // Each part on its own: a frame costs the pixels that changed, not the box around them all.
    std::vector<SDL_Rect> clips;
    clips.reserve(areas.size());
    for (const SDL_FRect& a : areas) clips.push_back(clipAround(a));
    context_->flush(clips, [this](const SDL_Rect& clip) { clearForRepaint(clip); });
    SDL_RenderSetClipRect(sdl_, nullptr);
}

Renderer::Edges Renderer::edgesOf(SDL_Surface* surface) {
    Edges e;
    if (!surface || surface->w <= 0 || surface->h <= 0 || SDL_LockSurface(surface) != 0) return e;
    const auto rowAverage = [surface](int y) {
        long r = 0, g = 0, b = 0;
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        const int bpp = surface->format->BytesPerPixel;
        for (int x = 0; x < surface->w; ++x) {
            Uint32 px = 0;
            SDL_memcpy(&px, row + x * bpp, static_cast<size_t>(std::min(bpp, 4)));
            Uint8 pr, pg, pb;
            SDL_GetRGB(px, surface->format, &pr, &pg, &pb);
            r += pr, g += pg, b += pb;
        }
        const long n = surface->w;
        return SDL_Color{static_cast<Uint8>(r / n), static_cast<Uint8>(g / n), static_cast<Uint8>(b / n),
                         255};
    };
    e.top = rowAverage(0);
    e.bottom = rowAverage(surface->h - 1);
    SDL_UnlockSurface(surface);
    return e;
}

const SpriteRenderer* Renderer::fillsScreen(const Drawable* d) {
    const auto* sr = dynamic_cast<const SpriteRenderer*>(d);
    const auto rect = sr ? sr->worldRect() : std::nullopt;
    const float slack = 0.05f;
    const bool fills = rect && rect->left <= -kHalfWidth + slack && rect->right >= kHalfWidth - slack &&
                       rect->bottom <= -kHalfHeight + slack && rect->top >= kHalfHeight - slack;
    return fills ? sr : nullptr;
}

void Renderer::clearWithBars(const Drawable* backmost) {
    // Only a picture that fills the screen is a background to continue.
    const SpriteRenderer* back = fillsScreen(backmost);
    const Sprite* sprite = back && back->sprite ? back->sprite.get() : nullptr;
    if (sprite != edgeSprite_) {
        edgeSprite_ = sprite;
        edges_ = sprite ? edgesOf(sprite->pixels().get()) : Edges{};
    }
    const SDL_Color top = edges_.top, bottom = edges_.bottom;
    SDL_SetRenderDrawColor(sdl_, top.r, top.g, top.b, top.a);
    SDL_RenderClear(sdl_);  // the whole output, bars included
    if (headless() || (top.r == bottom.r && top.g == bottom.g && top.b == bottom.b)) return;
    // The bars' lower halves in output pixels, outside the letterbox's logical size. Only the bars:
    // the picture covers the rest, and filling pixels costs a software rasteriser dearly.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    const SDL_Rect vp = outputViewport();
    const SDL_Rect lower[] = {{0, std::max(h / 2, vp.y + vp.h), w, h - std::max(h / 2, vp.y + vp.h)},
                              {0, h / 2, vp.x, h - h / 2},
                              {vp.x + vp.w, h / 2, w - vp.x - vp.w, h - h / 2}};
    SDL_RenderSetLogicalSize(sdl_, 0, 0);
    SDL_RenderSetViewport(sdl_, nullptr);
    SDL_RenderSetScale(sdl_, 1.0f, 1.0f);
    SDL_SetRenderDrawColor(sdl_, bottom.r, bottom.g, bottom.b, bottom.a);
    for (const SDL_Rect& bar : lower)
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(sdl_, &bar);
    SDL_RenderSetLogicalSize(sdl_, kRefWidth, kRefHeight);
}

bool Renderer::portrait() const {
    int w = 0, h = 0;
    if (headless() || SDL_GetRendererOutputSize(sdl_, &w, &h) != 0) return false;
    return h > w;
}

SDL_Rect Renderer::outputViewport() const {
    if (headless()) return {0, 0, kRefWidth, kRefHeight};
    // The letterboxed area in output pixels, worked out from the output size as SDL does for a
    // logical size. (SDL reports its viewport in logical pixels, truncated: 1280 output pixels
    // at a scale of 2/3 come back as 1919 logical ones.)
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0)
        return {0, 0, kRefWidth, kRefHeight};
    const double wanted = static_cast<double>(kRefWidth) / kRefHeight;
    const double real = static_cast<double>(w) / h;
    if (std::fabs(wanted - real) < 0.0001) return {0, 0, w, h};
    if (wanted > real) {
        const int vh = static_cast<int>(std::floor(kRefHeight * (static_cast<float>(w) / kRefWidth)));
        return {0, (h - vh) / 2, w, vh};
    }
    const int vw = static_cast<int>(std::floor(kRefWidth * (static_cast<float>(h) / kRefHeight)));
    return {(w - vw) / 2, 0, vw, h};
}

bool Renderer::screenshot(const std::string& pngPath, std::string* why) {
    std::string reason;
    auto fail = [&](const std::string& r) {
        engine_.warn("Screenshot \"" + pngPath + "\" failed: " + r);
        if (why) *why = r;
        return false;
    };
    if (!screenshotMayReplace(pngPath, reason)) return fail(reason);
    render();
    if (!writeScreenshot(sdl_, outputViewport(), pngPath, reason)) return fail(reason);
    return true;
}

}  // namespace tl
