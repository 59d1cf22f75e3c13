// The window's events (keys, mouse, fingers, closing) read from SDL into the engine's input.

#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/EventSource.h"

namespace tl {

class Renderer;

// Reads the events of the renderer's window each frame: pointer and finger to engine input (one
// finger drives the pointer), typing to the text focus, and what the window system did to the
// window to the renderer (draw it whole, its textures lost, full screen). An engine service under
// EventSource, so the headless runner's window commands reach it too.
class EventPump final : public EventSource {
  public:
    explicit EventPump(std::weak_ptr<Renderer> window) : window_(std::move(window)) {}
    ~EventPump() override;
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // The engine's pump for its window renderer, added on first use; null headless or without a
    // renderer.
    static EventPump* install(Engine& engine);
    // The events since the last call as engine input; false once the window is closed (always
    // true without a window, where there are none).
    bool pump(Engine& engine) override;

  private:
    void pointer(Engine& engine, InputEvent::Kind kind, float logicalX, float logicalY);
    void syncTextInput(Engine& engine);
    void keyEvent(Engine& engine, Renderer& window, const SDL_Event& e);
    void mouseEvent(Engine& engine, const SDL_Event& e);
    void touchEvent(Engine& engine, const SDL_Event& e);

    std::weak_ptr<Renderer> window_;
    bool pointerDown_ = false;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
    bool textInput_ = false;
};

// The engine's window events read, its pump added on first use (see EventPump::pump).
bool pumpEvents(Engine& engine);

}  // namespace tl
