// The window's events (keys, mouse, fingers, closing) read from SDL into the engine's input.

#include "engine/platform/EventPump.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/InputField.h"

namespace tl {

EventPump::~EventPump() {
    if (textInput_) SDL_StopTextInput();
}

EventPump* EventPump::install(Engine& engine) {
    if (auto* existing = engine.service<EventSource>()) return dynamic_cast<EventPump*>(existing);
    Renderer* renderer = engine.service<Renderer>();
    const std::shared_ptr<Renderer> window = renderer ? renderer->shared_from_this() : nullptr;
    if (!window || window->headless()) return nullptr;
    auto pump = std::make_shared<EventPump>(window);
    EventPump& added = *pump;
    engine.addService<EventSource>(std::move(pump));
    return &added;
}

bool pumpEvents(Engine& engine) {
    EventPump* pump = EventPump::install(engine);
    return pump ? pump->pump(engine) : true;
}

void EventPump::pointer(Engine& engine, InputEvent::Kind kind, float logicalX, float logicalY) {
    engine.input().push(InputEvent{kind, screenToWorld(logicalX, logicalY), {}});
}

void EventPump::syncTextInput(Engine& engine) {
    // The on-screen keyboard (where there is one) shows only while a field has the focus.
    const bool want = dynamic_cast<InputField*>(engine.input().textFocus()) != nullptr;
    if (want == textInput_) return;
    textInput_ = want;
    if (want) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

bool EventPump::pump(Engine& engine) {
    std::shared_ptr<Renderer> window = window_.lock();
    if (!window)  // a renderer made since for the same engine (tests make several)
        if (Renderer* now = engine.service<Renderer>()) window_ = window = now->shared_from_this();
    if (!window || window->headless()) return true;
    window->beforeEvents();  // a resize may replace the surface
    if (window->closeAsked()) return false;
    syncTextInput(engine);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                // The window system may have lost or stretched what was shown.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    window->mustRedraw();
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                window->texturesLost();
                break;
            case SDL_KEYDOWN:
            case SDL_TEXTINPUT:
                keyEvent(engine, *window, e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
                mouseEvent(engine, e);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                touchEvent(engine, e);
                break;
            default:
                break;
        }
    }
    return true;
}

void EventPump::keyEvent(Engine& engine, Renderer& window, const SDL_Event& e) {
    using Kind = InputEvent::Kind;
    if (e.type == SDL_TEXTINPUT) {
        engine.input().push({Kind::Text, {}, e.text.text});
        return;
    }
    const SDL_Keycode key = e.key.keysym.sym;
    if (key == SDLK_F11 && window.window()) {
        const bool full = SDL_GetWindowFlags(window.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window.window(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        window.resized();
    } else if (key == SDLK_BACKSPACE) {
        engine.input().push({Kind::Backspace, {}, {}});
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        engine.input().push({Kind::Enter, {}, {}});
    }
}

void EventPump::mouseEvent(Engine& engine, const SDL_Event& e) {
    using Kind = InputEvent::Kind;
    // Touch is handled from the finger events; SDL's mouse copies of them are skipped.
    if (e.type == SDL_MOUSEMOTION) {
        if (!pointerDown_ || e.motion.which == SDL_TOUCH_MOUSEID) return;
        pointer(engine, Kind::PointerMove, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        return;
    }
    if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return;
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        pointerDown_ = true;
        pointer(engine, Kind::PointerDown, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    } else if (pointerDown_) {
        pointerDown_ = false;
        pointer(engine, Kind::PointerUp, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    }
}

void EventPump::touchEvent(Engine& engine, const SDL_Event& e) {
    using Kind = InputEvent::Kind;
    // The mouse is read from its own events, never from SDL's finger copies of it.
    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
    // One finger drives the pointer; the others are ignored until it lifts.
    if (e.type == SDL_FINGERDOWN && !fingerDown_) {
        fingerDown_ = true;
        finger_ = e.tfinger.fingerId;
    } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
        return;
    }
    // SDL's renderer has already mapped the finger from the window onto the letterboxed picture,
    // as it maps the mouse: the fraction is of the reference screen, not of the window. (Taken
    // as a fraction of the window and mapped again, a finger landed off by the bars' size.)
    const float lx = e.tfinger.x * kRefWidth, ly = e.tfinger.y * kRefHeight;
    const Kind kind = e.type == SDL_FINGERDOWN ? Kind::PointerDown
                      : e.type == SDL_FINGERUP ? Kind::PointerUp
                                               : Kind::PointerMove;
    if (kind == Kind::PointerUp) fingerDown_ = false;
    pointer(engine, kind, lx, ly);
}

}  // namespace tl
