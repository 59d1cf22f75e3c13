#include "engine/web/WebPage.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteCache.h"

EM_JS(void, tapalong_page_event, (const char* line), {
    if (Module.tapalongEvent) Module.tapalongEvent(UTF8ToString(line));
});

namespace tl::web {
namespace {

struct Loop {
    Engine* engine = nullptr;
    FrameLoop* frames = nullptr;
    int fps = 0;
    bool firstShown = false;
};
// The page's own record of its slow frames (for the benchmark): the frame's work and the pieces
// of pictures made after it, in ms, and the scene it ran in; the slowest few dozen over 30 ms.
struct SlowFrame {
    long frame;
    double stepMs, piecesMs;
    std::string scene;
};
std::vector<SlowFrame> slowFrames;
constexpr double kSlowMs = 30;
constexpr size_t kSlowKept = 64;
Loop loop;

// The page has one thread: pictures for the scenes to come are made a piece at a time after each
// frame's own work, within this much of the frame (ms), so the frames keep their pace; before the
// first scene is on the screen (the loading screen is up) in bigger pieces.
constexpr double kFrameWithPiecesMs = 14;
constexpr double kPiecesWhileLoadingMs = 250;
// Each frame the page draws costs the browser a copy of the whole canvas, however little changed,
// so a screen at rest (a breathing mascot, swaying stickers) shows its slow endless motion in
// steps of this many a second, shared by everything that moves that way.
constexpr int kAmbientFps = 10;

// Set by the page once a part of the assets it fetched is written (tapalong_assets_arrived).
bool assetsArrived = false;

void frame(void*) {
    const auto start = std::chrono::steady_clock::now();
    if (assetsArrived) {
        assetsArrived = false;
        loop.engine->assets().open(loop.engine->assets().root());
    }
    if (!loop.frames->runOne()) {
        emscripten_cancel_main_loop();
        loop.engine->quit();
        return;
    }
    const auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    };
    const double spent = since(start);
    const auto piecesStart = std::chrono::steady_clock::now();
    if (auto* sprites = loop.engine->service<SpriteCache>())
        sprites->work(loop.engine->scenes().current() ? std::max(0.0, kFrameWithPiecesMs - spent)
                                                      : kPiecesWhileLoadingMs);
    const double pieces = since(piecesStart);
    // The first scene's first frame is drawn: its pictures are made sharp from the next frame on.
    if (loop.engine->scenes().current() && !loop.firstShown) {
        loop.firstShown = true;
        if (auto* sprites = loop.engine->service<SpriteCache>()) sprites->firstSceneShown();
    }
    if (spent + pieces > kSlowMs) {
        const Scene* scene = loop.engine->scenes().current();
        slowFrames.push_back({loop.engine->frame(), spent, pieces, scene ? scene->name() : ""});
        // the slowest kept
        std::sort(slowFrames.begin(), slowFrames.end(), [](const SlowFrame& a, const SlowFrame& b) {
            return a.stepMs + a.piecesMs > b.stepMs + b.piecesMs;
        });
        if (slowFrames.size() > kSlowKept) slowFrames.pop_back();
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
    engine.setAmbientRate(kAmbientFps);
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

// The window's frames so far, drawn and skipped because nothing on screen changed, and the first
// slow ones, as {"drawn": n, "skipped": m, "slow": [{frame, stepMs, piecesMs, scene}]}.
EMSCRIPTEN_KEEPALIVE const char* tapalong_frames() {
    using tl::web::loop;
    using tl::web::reply;
    const auto* r = loop.engine ? loop.engine->service<tl::Renderer>() : nullptr;
    nlohmann::json slow = nlohmann::json::array();
    for (const auto& f : tl::web::slowFrames)
        slow.push_back(
            {{"frame", f.frame}, {"stepMs", f.stepMs}, {"piecesMs", f.piecesMs}, {"scene", f.scene}});
    reply = r ? nlohmann::json{{"drawn", r->framesDrawn()}, {"skipped", r->framesSkipped()}, {"slow", slow}}
                    .dump()
              : "null";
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
