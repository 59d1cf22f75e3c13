// Engine and game figures: bus delivery, frame step, start to first rendered frame.
//   build/bench/tapalong_bench
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/question/MainAppManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "scenes/Scenes.h"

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

// The game scene during the reward: a right answer tapped, tweens and the mascot running.
void BM_GameSceneRewardFrame(benchmark::State& state) {
    EngineOptions o;
    o.echoLog = false;
    o.assets = TAPALONG_ASSETS_DIR;
    Engine engine(o);
    engine.addService(AudioSystem::openSilent(engine));
    registerScenes(engine);
    engine.scenes().loadNow("LevelScreen");
    engine.step(1.0 / 30.0);
    MainAppManager::Instance()->levelNumber = 0;
    engine.scenes().load("GameScene");
    engine.step(1.0 / 30.0);
    engine.step(1.0 / 30.0);
    for (auto _ : state) {
        state.PauseTiming();
        // Tap every slot: one of them is right and starts the reward.
        for (int k = 0; k < 4; ++k) {
            SceneObject* b = engine.scenes().find("btn" + std::to_string(k));
            if (!b) continue;
            engine.input().push({InputEvent::Kind::PointerDown, b->position(), {}});
            engine.input().push({InputEvent::Kind::PointerUp, b->position(), {}});
        }
        engine.step(1.0 / 30.0);
        state.ResumeTiming();
        for (int i = 0; i < 30; ++i) engine.step(1.0 / 30.0);
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 30,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameSceneRewardFrame)->Unit(benchmark::kMillisecond);

// Process start to the first frame rendered headless (a screenshot forces the render).
void startToFirstFrame(benchmark::State& state, const char* scene) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tapalong-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "first.txt";
    std::ofstream(script) << "frames 1\nscreenshot " << (dir / "first.png").string() << "\nquit\n";
    const std::string cmd = std::string(TAPALONG_BIN) + " --headless --scene " + scene + " --script " +
                            script.string() + " --data-dir " + (dir / "data").string() + " >/dev/null 2>&1";
    for (auto _ : state) {
        const int st = std::system(cmd.c_str());
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) state.SkipWithError("the runner failed");
    }
    fs::remove_all(dir);
}
void BM_StartToFirstFrameDemo(benchmark::State& state) {
    startToFirstFrame(state, "EngineDemo");
}
void BM_StartToFirstFrameLevelScreen(benchmark::State& state) {
    startToFirstFrame(state, "LevelScreen");
}
BENCHMARK(BM_StartToFirstFrameDemo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToFirstFrameLevelScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
