// Reward figures: a game-scene frame while bursts play.
#include <benchmark/benchmark.h>

#include "app/question/MainAppManager.h"
#include "engine/core/Engine.h"
#include "scenes/AppSetup.h"

namespace {

using namespace tl;

// Target: well under 1 ms a frame. Two bursts overlap at any time, as after quick right answers.
void BM_GameSceneFrameDuringBurst(benchmark::State& state) {
    EngineOptions o;
    o.echoLog = false;
    o.assets = TAPALONG_ASSETS_DIR;
    Engine engine(o);
    installApp(engine, {.silent = true});
    engine.scenes().loadNow("LevelScreen");
    engine.step(1.0 / 30.0);
    MainAppManager::Instance()->levelNumber = 0;
    engine.scenes().load("GameScene");
    engine.step(1.0 / 30.0);
    engine.step(1.0 / 30.0);
    long frame = 0;
    for (auto _ : state) {
        if (frame++ % 15 == 0) engine.bus().publish(nullptr, "OnParticle", Vec3{0.0f, 0.75f, 0.0f});
        engine.step(1.0 / 30.0);
    }
    state.counters["us_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameSceneFrameDuringBurst)->Unit(benchmark::kMicrosecond);

}  // namespace
