// What reads the system's events into the engine's input: a window's event pump, where there is one.

#pragma once

namespace tl {

class Engine;

// An engine service, under this type, where a window reads events (engine/platform's EventPump):
// code below the platform (the headless runner's window commands) reaches it here.
class EventSource {
  public:
    virtual ~EventSource() = default;
    // The events since the last call as engine input; false once the window is closed.
    virtual bool pump(Engine& engine) = 0;
};

}  // namespace tl
