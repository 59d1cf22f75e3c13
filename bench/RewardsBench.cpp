// Reward figures: a game-scene frame while bursts play; opening a full sticker book.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/shell/MainAppManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/EventPump.h"
#include "engine/render/Renderer.h"
#include "engine/store/PrefStore.h"
#include "scenes/AppSetup.h"

namespace {

using namespace tl;

// Target: well under 1 ms a frame. Two bursts overlap at any time, as after quick right answers.
void BM_GameSceneFrameDuringBurst(benchmark::State& state) {
    EngineOptions o;
    o.echoLog = false;
    o.assets = TAPALONG_ASSETS_DIR;
    Engine engine(o);
    installApp(engine, {.settingsFile = {}, .silent = true});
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

// Target: under 100 ms from asking for the sticker scene to its first drawn frame, with 1,000
// placements in the book (pictures already decoded, as after the first visit of a run).
void BM_OpenStickerBookWithThousandPlacements(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tapalong-bench-book-" + std::to_string(getpid()));
    fs::create_directories(dir);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_VIDEO);
    {
        EngineOptions o;
        o.echoLog = false;
        o.assets = TAPALONG_ASSETS_DIR;
        o.dataDir = dir;
        o.cacheDir = dir / "cache";  // the pictures in the bench's folder, not the user's
        Engine engine(o);
        installApp(engine, {.silent = true});
        PrefStore& prefs = *engine.service<PrefStore>();
        prefs.transaction([&] {
            prefs.setInt("numberOfStickers", 1000);
            for (int i = 1; i <= 1000; ++i) {
                prefs.setInt("savedStickerListNumber" + std::to_string(i), 1 + i % 24);
                prefs.setFloat("savedSticker" + std::to_string(i) + "x",
                               -7.5f + static_cast<float>(i % 31) * 0.5f);
                prefs.setFloat("savedSticker" + std::to_string(i) + "y",
                               -4.0f + static_cast<float>(i % 17) * 0.5f);
                prefs.setFloat("savedSticker" + std::to_string(i) + "z", 0.0f);
            }
        });
        // A window as the game opens it (SDL's dummy video driver when there is no display); its
        // frame step ends by drawing and presenting.
        auto renderer = Renderer::createWindow(engine, "bench");
        if (!renderer) renderer = Renderer::createHeadless(engine);
        const auto frame = [&] {
            pumpEvents(engine);
            engine.step(1.0 / 30.0);
        };
        engine.scenes().loadNow("LevelScreen");
        frame();
        for (auto _ : state) {
            engine.scenes().load("StickerScene");
            frame();  // builds the scene, restores the book and draws it
            state.PauseTiming();
            engine.scenes().load("LevelScreen");
            frame();
            state.ResumeTiming();
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenStickerBookWithThousandPlacements)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
