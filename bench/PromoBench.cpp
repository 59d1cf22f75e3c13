// Promo figures: a start with the feed and all 31 pictures in the cache.
//   build/bench/tapalong_bench --benchmark_filter=Promo
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/promo/CanvasCrossPromo.h"
#include "engine/base/Files.h"
#include "engine/core/Engine.h"
#include "scenes/AppSetup.h"

namespace {

using namespace tl;
namespace fs = std::filesystem;

const fs::path kSample = fs::path(TAPALONG_SOURCE_DIR) / "tests" / "fixtures" / "promo-feed";

// The sample feed and its pictures laid out in a data folder as a first run would leave them.
void fillCache(const fs::path& data, const std::string& base) {
    std::string feed = readWholeFile(kSample / "feed.json").value();
    for (size_t at; (at = feed.find("@BASE@")) != std::string::npos;) feed.replace(at, 6, base);
    writeFileAtomically(data / PromoFeed::kFeedFile, feed);
    const auto parsed = nlohmann::json::parse(feed);
    for (int k = 1; k <= PromoImages::kImages; ++k) {
        const std::string key = PromoImages::kImageKeys[static_cast<size_t>(k - 1)];
        const std::string address = parsed["tapalong"]["image" + std::to_string(k) + "DownloadURL"];
        const fs::path picture = kSample / address.substr(base.size() + 1);
        fs::copy_file(picture, data / PromoImages::imageFile("tapalong", parsed["tapalong"][key], "1"),
                      fs::copy_options::overwrite_existing);
    }
}

struct StartFigures {
    int frames = 0;        // until the ready button shows
    double longestMs = 0;  // the longest of those frames
    bool ready = false;
};

// One start of the level screen on the cached data folder, offline (the feed address answers
// nothing), stepped every 33 ms as a window would until the panel is ready (the pictures are
// decoded on worker threads meanwhile).
StartFigures startFromTheCache(const fs::path& data, const fs::path& settings) {
    EngineOptions o;
    o.echoLog = false;
    o.assets = TAPALONG_ASSETS_DIR;
    o.dataDir = data;
    o.cacheDir = data / "cache";  // the pictures in the bench's folder, not the user's
    Engine engine(o);
    installApp(engine, {.settingsFile = settings, .silent = true});
    engine.scenes().loadNow("LevelScreen");
    auto* promo = engine.scenes().find("CrossPromo")->get<CanvasCrossPromo>();
    StartFigures f;
    while (!promo->IsReady && f.frames < 300) {
        const auto before = std::chrono::steady_clock::now();
        engine.step(1.0 / 30.0);
        f.longestMs = std::max(
            f.longestMs,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        ++f.frames;
        std::this_thread::sleep_until(before + std::chrono::milliseconds(33));
    }
    f.ready = promo->IsReady;
    return f;
}

// Targets: ready within 10 frames; no frame over 50 ms while the pictures load. A first untimed
// start pays the process's one-time costs (the level screen's own pictures and fonts), which
// are not the panel's.
void BM_PromoStartFromTheCache(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("tapalong-promo-bench-" + std::to_string(getpid()));
    const fs::path data = root / "data";
    fs::create_directories(data);
    const std::string base = "http://127.0.0.1:9";
    fillCache(data, base);
    const fs::path settings = root / "settings.json";
    std::ofstream(settings) << nlohmann::json{{"url", base + "/feed.json"}, {"AppID", "tapalong"}}.dump();
    IMG_Init(IMG_INIT_PNG);  // as the app does at start-up
    const StartFigures cold = startFromTheCache(data, settings);
    StartFigures worst;
    for (auto _ : state) {
        const StartFigures f = startFromTheCache(data, settings);
        if (!f.ready) state.SkipWithError("the panel never became ready");
        worst.frames = std::max(worst.frames, f.frames);
        worst.longestMs = std::max(worst.longestMs, f.longestMs);
    }
    state.counters["frames_until_ready"] = worst.frames;
    state.counters["longest_frame_ms"] = worst.longestMs;
    state.counters["cold_longest_frame_ms"] = cold.longestMs;
    fs::remove_all(root);
}
BENCHMARK(BM_PromoStartFromTheCache)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
