#include "engine/web/WebPage.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

EM_JS(void, tapalong_page_event, (const char* line), {
    if (Module.tapalongEvent) Module.tapalongEvent(UTF8ToString(line));
});

namespace tl::web {
namespace {

struct Loop {
    Engine* engine = nullptr;
    FrameLoop* frames = nullptr;
    int fps = 0;
};
Loop loop;

// Set by the page once a part of the assets it fetched is written (tapalong_assets_arrived).
bool assetsArrived = false;

void frame(void*) {
    if (assetsArrived) {
        assetsArrived = false;
        loop.engine->assets().open(loop.engine->assets().root());
    }
    if (!loop.frames->runOne()) {
        emscripten_cancel_main_loop();
        loop.engine->quit();
        return;
    }
    const int fps = std::max(1, loop.engine->targetFrameRate());
    if (fps != loop.fps) {
        loop.fps = fps;
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 1000 / fps);
    }
}

// Every trace event goes to the page as one line of JSON (Module.tapalongEvent), so the page and
// its tests see what the headless runner's trace file shows.
void forwardTrace(Engine& engine) {
    engine.trace().addListener([](const nlohmann::json& e) { tapalong_page_event(e.dump().c_str()); });
}

std::string reply;  // what the last query returned; valid until the next query

}  // namespace

void runMainLoop(Engine& engine, FrameLoop& frames) {
    loop.engine = &engine;
    loop.frames = &frames;
    loop.fps = std::max(1, engine.targetFrameRate());
    forwardTrace(engine);
    EM_ASM({
        if (Module.tapalongStarted) Module.tapalongStarted();
    });
    // simulate_infinite_loop: the caller's stack frame, which owns the engine, is kept for good.
    emscripten_set_main_loop_arg(frame, nullptr, loop.fps, 1);
    __builtin_unreachable();
}

}  // namespace tl::web

// Queries for the page and its tests, in the headless runner's terms.
extern "C" {

// The object tree of every loaded scene, as the runner's `dump` writes it.
EMSCRIPTEN_KEEPALIVE void tapalong_assets_arrived() {
    tl::web::assetsArrived = true;
}

EMSCRIPTEN_KEEPALIVE const char* tapalong_dump() {
    using tl::web::loop;
    using tl::web::reply;
    reply = loop.engine ? tl::ScriptRunner::dump(*loop.engine).dump() : "null";
    return reply.c_str();
}

// The window's frames so far, drawn and skipped because nothing on screen changed, as
// {"drawn": n, "skipped": m}.
EMSCRIPTEN_KEEPALIVE const char* tapalong_frames() {
    using tl::web::loop;
    using tl::web::reply;
    const auto* r = loop.engine ? loop.engine->service<tl::Renderer>() : nullptr;
    reply = r ? nlohmann::json{{"drawn", r->framesDrawn()}, {"skipped", r->framesSkipped()}}.dump() : "null";
    return reply.c_str();
}

// Where the runner's `tap PATH` would press, as [x, y] on the 1920x1080 reference screen;
// null when no single object has that path.
EMSCRIPTEN_KEEPALIVE const char* tapalong_tap_point(const char* path) {
    using tl::web::loop;
    using tl::web::reply;
    reply = "null";
    if (loop.engine) {
        try {
            const SDL_FPoint p =
                tl::worldToScreen(tl::ScriptRunner::tapPoint(tl::ScriptRunner::resolve(*loop.engine, path)));
            reply = nlohmann::json::array({p.x, p.y}).dump();
        } catch (const tl::ScriptError&) {
        }
    }
    return reply.c_str();
}
}
