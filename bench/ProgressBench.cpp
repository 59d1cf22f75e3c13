// The grown-ups' progress with a long history: the frames while the panel opens and fills in,
// and, with practice on, the frames that set up a mixed question. Goal: no frame over 33 ms, at
// 47,450 kept rows (two years of daily play) and at 1,000,000.
//   build/bench/tapalong_bench --benchmark_filter=Progress
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "app/contracts/Messages.h"
#include "app/progress/Practice.h"
#include "app/progress/ProgressController.h"
#include "app/shell/MainAppManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/EventPump.h"
#include "engine/render/Renderer.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"
#include "scenes/AppSetup.h"

namespace {

using namespace tl;
namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int64_t kClock = 639000000000000000LL;
constexpr int kItemsADay = 65;  // every item of every game, once a day

// A data folder whose history holds `rows` daily rows, made once per size for the whole run.
fs::path historyOf(int rows) {
    static std::map<int, fs::path> made;
    if (auto it = made.find(rows); it != made.end()) return it->second;
    const fs::path dir = fs::temp_directory_path() /
                         ("tapalong-bench-history-" + std::to_string(getpid()) + "-" + std::to_string(rows));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        EngineOptions o;
        o.echoLog = false;
        o.assets = TAPALONG_ASSETS_DIR;
        o.dataDir = dir;
        Engine engine(o);
        installApp(engine, {.silent = true});  // makes the tables
        StoreDatabase& db = *engine.service<StoreDatabase>();
        const int64_t today = kClock / 864000000000LL;
        db.transaction([&] {
            for (int i = 0; i < rows; ++i) {
                const int item = i % kItemsADay, game = item % 6;
                db.execute(
                    "INSERT INTO progress_answers VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)",
                    {today - i / kItemsADay, int64_t{game}, int64_t{1 + item % 3},
                     "item" + std::to_string(item), int64_t{3}, int64_t{1 + i % 3}, int64_t{2 - i % 3}});
            }
            // The running totals are made from the days when the store next opens.
            db.execute("DELETE FROM progress_items");
        });
    }
    made[rows] = dir;
    return dir;
}

struct Game {
    Engine engine;
    std::shared_ptr<Renderer> renderer;

    explicit Game(const fs::path& data) : engine(options(data)) {
        installApp(engine, {.silent = true});
        renderer = Renderer::createWindow(engine, "bench");
        if (!renderer) renderer = Renderer::createHeadless(engine);
    }
    static EngineOptions options(const fs::path& data) {
        EngineOptions o;
        o.echoLog = false;
        o.assets = TAPALONG_ASSETS_DIR;
        o.dataDir = data;
        o.clockStart = kClock;
        return o;
    }
    // One frame as the game runs it, drawn and presented; its wall time in milliseconds.
    double frame() {
        const auto start = Steady::now();
        pumpEvents(engine);
        engine.step(1.0 / 30.0);
        return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    }
};

void BM_ProgressPanelOpens(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_VIDEO);
    const fs::path data = historyOf(static_cast<int>(state.range(0)));
    double worst = 0, gate = 0, filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Game g(data);
        g.engine.scenes().loadNow("LevelScreen");
        for (int i = 0; i < 10; ++i) g.frame();
        SceneObject* holder = g.engine.scenes().find("Progress");
        auto* panel = holder ? holder->get<ProgressController>() : nullptr;
        state.ResumeTiming();
        // The settings panel's button, a second of the gate asking for the year, and the gate's
        // answer for the panel as an accepted year gives it.
        if (panel) panel->openTapped();
        for (int i = 0; i < 30; ++i) gate = std::max(gate, g.frame());
        double most = 0;
        const auto start = Steady::now();
        g.engine.bus().publish(nullptr, msg::ParentGateReturn, std::string(ProgressController::kGateWord));
        most = std::max(most, g.frame());
        while (panel && panel->reading()) most = std::max(most, g.frame());
        filled = std::max(filled, std::chrono::duration<double, std::milli>(Steady::now() - start).count());
        for (int i = 0; i < 5; ++i) most = std::max(most, g.frame());
        worst = std::max(worst, most);
    }
    // The panel's frames, from the accepted year until it has filled in and five more; the gate's
    // own frames apart (its first draws the gate).
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_gate_frame_ms"] = gate;
    state.counters["filled_in_ms"] = filled;
}
BENCHMARK(BM_ProgressPanelOpens)->Arg(47450)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MixedQuestionWithPractice(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_VIDEO);
    const fs::path data = historyOf(static_cast<int>(state.range(0)));
    Game g(data);
    Practice::set(g.engine, true);
    g.engine.scenes().loadNow("LevelScreen");
    g.frame();
    MainAppManager::Instance()->levelNumber = 11;  // the rainbow mix
    g.engine.scenes().loadNow("GameScene");
    for (int i = 0; i < 10; ++i) g.frame();
    double worst = 0;
    for (auto _ : state) {
        // The next question, as a reward's end asks for it: the decider draws, practice included.
        g.engine.bus().publish(nullptr, msg::GameDecider, 1);
        worst = std::max(worst, g.frame());
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_MixedQuestionWithPractice)
    ->Arg(47450)
    ->Arg(1000000)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

}  // namespace
