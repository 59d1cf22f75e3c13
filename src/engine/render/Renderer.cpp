#include "engine/render/Renderer.h"

#include <SDL2/SDL_image.h>

#include <filesystem>

#include "engine/core/Drawable.h"
#include "engine/render/Camera.h"
#include "engine/render/InputField.h"
#include "engine/render/SpriteCache.h"

namespace tl {

Renderer::~Renderer() {
    if (textInput_) SDL_StopTextInput();
    context_.reset();  // textures before their renderer
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (canvas_) SDL_FreeSurface(canvas_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::shared_ptr<Renderer> Renderer::install(Engine& engine, std::shared_ptr<Renderer> r) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    r->context_ = std::make_unique<RenderContext>(r->sdl_, SpriteCache::install(engine));
    engine.addService(r);
    engine.setPresenter(r.get());
    return r;
}

std::shared_ptr<Renderer> Renderer::createHeadless(Engine& engine) {
    auto r = std::make_shared<Renderer>(engine, Token{});
    r->canvas_ = SDL_CreateRGBSurfaceWithFormat(0, kRefWidth, kRefHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (r->canvas_) r->sdl_ = SDL_CreateSoftwareRenderer(r->canvas_);
    if (!r->sdl_) {
        engine.log(std::string("Cannot make the offscreen renderer: ") + SDL_GetError());
        return nullptr;
    }
    return install(engine, std::move(r));
}

std::shared_ptr<Renderer> Renderer::createWindow(Engine& engine, const std::string& title) {
    auto r = std::make_shared<Renderer>(engine, Token{});
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine.log(std::string("Cannot start video: ") + SDL_GetError());
        return nullptr;
    }
    r->ownsVideo_ = true;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                  SDL_WINDOW_RESIZABLE);
    if (!r->window_) {
        engine.log(std::string("Cannot open the window: ") + SDL_GetError());
        return nullptr;
    }
    r->sdl_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!r->sdl_) r->sdl_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r->sdl_) {
        engine.log(std::string("Cannot make a renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RenderSetLogicalSize(r->sdl_, kRefWidth, kRefHeight);
    // Touch comes as finger events; the mouse copies SDL makes of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_StopTextInput();  // until a field takes the focus
    return install(engine, std::move(r));
}

void Renderer::present(Engine&) {
    if (!headless()) render();
}

void Renderer::render() {
    context_->setTime(engine_.time());
    SDL_SetRenderDrawColor(sdl_, kSky.r, kSky.g, kSky.b, kSky.a);
    SDL_RenderClear(sdl_);
    for (const auto& [drawable, component] : engine_.drawables()) drawable->draw(*context_);
    SDL_RenderPresent(sdl_);
}

SDL_Rect Renderer::outputViewport() const {
    if (headless()) return {0, 0, kRefWidth, kRefHeight};
    // The letterboxed area in output pixels.
    SDL_Rect logical;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(sdl_, &logical);
    SDL_RenderGetScale(sdl_, &sx, &sy);
    return {static_cast<int>(logical.x * sx), static_cast<int>(logical.y * sy),
            static_cast<int>(logical.w * sx), static_cast<int>(logical.h * sy)};
}

bool Renderer::screenshot(const std::string& pngPath) {
    render();
    const SDL_Rect area = outputViewport();
    SurfacePtr shot =
        adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!shot || SDL_RenderReadPixels(sdl_, &area, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
        engine_.log(std::string("Screenshot failed: ") + SDL_GetError());
        return false;
    }
    // GPU back buffers may carry any alpha; a screenshot is opaque.
    auto* px = static_cast<Uint8*>(shot->pixels);
    for (int y = 0; y < shot->h; ++y)
        for (int x = 0; x < shot->w; ++x) px[y * shot->pitch + x * 4 + 3] = 255;
    // Written beside the target and renamed, so a reader never sees half a file.
    const std::string tmp = pngPath + ".tmp";
    std::error_code ec;
    if (IMG_SavePNG(shot.get(), tmp.c_str()) != 0) {
        engine_.log("Screenshot \"" + pngPath + "\" failed: " + IMG_GetError());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, pngPath, ec);
    if (ec) {
        engine_.log("Screenshot \"" + pngPath + "\" failed: " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

void Renderer::pointer(Engine& engine, InputEvent::Kind kind, float logicalX, float logicalY) {
    engine.pushInput(InputEvent{kind, screenToWorld(logicalX, logicalY), {}});
}

void Renderer::syncTextInput(Engine& engine) {
    // The on-screen keyboard (where there is one) shows only while a field has the focus.
    const bool want = dynamic_cast<InputField*>(engine.textFocus()) != nullptr;
    if (want == textInput_) return;
    textInput_ = want;
    if (want) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

bool Renderer::pumpEvents(Engine& engine) {
    using Kind = InputEvent::Kind;
    if (headless()) return true;
    syncTextInput(engine);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && window_) {
                    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
                    engine.pushInput({Kind::Backspace, {}, {}});
                } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                    engine.pushInput({Kind::Enter, {}, {}});
                }
                break;
            case SDL_TEXTINPUT:
                engine.pushInput({Kind::Text, {}, e.text.text});
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
                pointerDown_ = true;
                pointer(engine, Kind::PointerDown, static_cast<float>(e.button.x),
                        static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (!pointerDown_ || e.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer(engine, Kind::PointerMove, static_cast<float>(e.motion.x),
                        static_cast<float>(e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || !pointerDown_ ||
                    e.button.which == SDL_TOUCH_MOUSEID)
                    break;
                pointerDown_ = false;
                pointer(engine, Kind::PointerUp, static_cast<float>(e.button.x),
                        static_cast<float>(e.button.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // One finger drives the pointer; the others are ignored until it lifts.
                if (e.type == SDL_FINGERDOWN && !fingerDown_) {
                    fingerDown_ = true;
                    finger_ = e.tfinger.fingerId;
                } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
                    break;
                }
                int ww = kRefWidth, wh = kRefHeight;
                if (window_) SDL_GetWindowSize(window_, &ww, &wh);
                float lx = e.tfinger.x * ww, ly = e.tfinger.y * wh;
                if (window_)
                    SDL_RenderWindowToLogical(sdl_, static_cast<int>(lx), static_cast<int>(ly), &lx, &ly);
                const Kind kind = e.type == SDL_FINGERDOWN ? Kind::PointerDown
                                  : e.type == SDL_FINGERUP ? Kind::PointerUp
                                                           : Kind::PointerMove;
                if (kind == Kind::PointerUp) fingerDown_ = false;
                pointer(engine, kind, lx, ly);
                break;
            }
            default:
                break;
        }
    }
    return true;
}

}  // namespace tl
