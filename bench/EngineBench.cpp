// Engine and game figures: bus delivery, frame step, the reward frame, the scene switch.
//   build/bench/tapalong_bench
// Process figures (start, idle, memory) against a bare SDL2 program: build/bench/tapalong_compare.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/shell/MainAppManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/EventPump.h"
#include "engine/render/Renderer.h"
#include "scenes/AppSetup.h"
#include "scenes/Scenes.h"
#include "support/PlaySupport.h"

namespace {

using namespace tl;

struct Sink {
    int hits = 0;
    void on(const BusMessage& m) { hits += m.asInt(); }
};

void BM_BusDeliveryToThreeSubscribers(benchmark::State& state) {
    Trace trace;
    Log log(trace);
    log.setEcho(false);
    MessageBus bus(trace, log);
    Sink a, b, c;
    bus.subscribe("OnCorrect", Handler::of<&Sink::on>(&a));
    bus.subscribe("OnCorrect", Handler::of<&Sink::on>(&b));
    bus.subscribe("OnCorrect", Handler::of<&Sink::on>(&c));
    const std::string type = "OnCorrect";
    for (auto _ : state) bus.publish(nullptr, type, 1);
    benchmark::DoNotOptimize(a.hits + b.hits + c.hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BusDeliveryToThreeSubscribers);

class Spinner : public ComponentOf<Spinner> {
  public:
    void onFrame() override { object().setLocalPosition(object().localPosition() + Vec3{0.001f, 0, 0}); }
};

void BM_FrameStepThousandObjects(benchmark::State& state) {
    EngineOptions o;
    o.echoLog = false;
    Engine engine(o);
    engine.scenes().add("Busy", [](Scene& s) {
        for (int i = 0; i < 1000; ++i) s.create("o" + std::to_string(i)).add<Spinner>();
    });
    engine.scenes().loadNow("Busy");
    for (auto _ : state) engine.step(1.0 / 30.0);
    state.counters["us_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStepThousandObjects)->Unit(benchmark::kMicrosecond);

// An engine on the real scenes with the offscreen renderer attached, on the level screen.
struct GameRun {
    Engine engine;
    std::shared_ptr<Renderer> renderer;
    static EngineOptions options() {
        EngineOptions o;
        o.echoLog = false;
        o.assets = TAPALONG_ASSETS_DIR;
        return o;
    }
    GameRun() : engine(options()) {
        installApp(engine, {.settingsFile = {}, .silent = true});
        // Then a window as the game opens it (SDL's dummy video driver when there is no display),
        // so frames are drawn the way a window draws them: only what changed.
        renderer = Renderer::createWindow(engine, "bench");
        if (!renderer) renderer = Renderer::createHeadless(engine);
        engine.scenes().loadNow("LevelScreen");
        frame();
    }
    // One frame as a window runs it: the step, which ends by presenting.
    void frame() {
        pumpEvents(engine);
        engine.step(1.0 / 30.0);
    }
};

// The game scene's reward: every measured frame is one of the 30 after a right answer (the
// picture flying, the mascot jumping), drawn by the renderer. The next question is brought up
// outside the timing, and a finished set starts again.
void BM_GameSceneRewardFrame(benchmark::State& state) {
    GameRun run;
    test::openLevel(run.engine, 0);
    long frames = 0;
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int tries = 0; !test::gameOnShow(run.engine) && tries < 300; ++tries) {
            if (run.engine.scenes().current()->name() != "GameScene") test::openLevel(run.engine, 0);
            run.engine.step(1.0 / 30.0);
        }
        if (!test::answerRight(run.engine)) {
            state.SkipWithError("no question on show");
            break;
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 30; ++i) run.frame();
        spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        frames += 30;
        state.PauseTiming();
        for (int i = 0; i < 70; ++i) run.engine.step(1.0 / 30.0);  // the rest of the reward
        state.ResumeTiming();
    }
    const double perFrame = frames ? spent / static_cast<double>(frames) : 0;
    state.counters["ms_per_frame"] = perFrame;
    state.counters["percent_of_33ms"] = perFrame / 33.3 * 100;
}
BENCHMARK(BM_GameSceneRewardFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The frame that swaps the game scene in after a background load (its pictures warmed), and
// the one that goes back to the level screen: each must stay within the 33 ms frame budget.
void BM_SceneSwitchFrame(benchmark::State& state) {
    GameRun run;
    double worst = 0;
    for (auto _ : state) {
        for (const char* next : {"GameScene", "LevelScreen"}) {
            state.PauseTiming();
            if (MainAppManager* m = MainAppManager::Instance()) m->levelNumber = 0;
            run.engine.scenes().loadInBackground(next);
            run.frame();  // the request; the swap comes a frame later, once the warm-up is done
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            run.frame();
            worst = std::max(
                worst,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_SceneSwitchFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// Start to first frame, process against a bare SDL program: build/bench/tapalong_compare.

}  // namespace

BENCHMARK_MAIN();
