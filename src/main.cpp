// Tapalong: wires settings, engine and scenes, and parses the command line.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/LinkOpener.h"
#include "engine/render/Renderer.h"
#include "engine/store/StoreDatabase.h"
#include "scenes/Scenes.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: tapalong [options]\n"
    "  Plays Tapalong in a window, or headless driven by a script.\n"
    "\n"
    "  --headless          run without a display (needs --script)\n"
    "  --script FILE       run the script's lines; '-' reads them from standard input\n"
    "  --trace FILE        write the run's events as JSON Lines\n"
    "  --data-dir DIR      where the app keeps its saved data\n"
    "  --settings FILE     settings to use instead of assets/settings.json\n"
    "  --assets DIR        the assets folder (default: assets/ beside the binary)\n"
    "  --clock TICKS       fix the local clock (100 ns ticks since year 1); it then follows game time\n"
    "  --scene NAME        open this scene first instead of the level screen\n"
    "  --help              show this help\n"
    "\n"
    "Script lines: frames N | wait S | tap PATH | tap X Y | drag PATH X Y | type TEXT |\n"
    "              screenshot FILE | dump [FILE] | quit        ('#' starts a comment)\n";

struct Options {
    bool headless = false;
    std::optional<std::string> script, trace, dataDir, settings, assets, scene;
    std::optional<int64_t> clock;
};

[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "tapalong: " << message << "\n\n" << kUsage;
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            o.script = value();
        } else if (a == "--trace") {
            o.trace = value();
        } else if (a == "--data-dir") {
            o.dataDir = value();
        } else if (a == "--settings") {
            o.settings = value();
        } else if (a == "--assets") {
            o.assets = value();
        } else if (a == "--scene") {
            o.scene = value();
        } else if (a == "--clock") {
            const std::string v = value();
            try {
                size_t used = 0;
                o.clock = std::stoll(v, &used);
                if (used != v.size()) throw std::invalid_argument(v);
            } catch (const std::exception&) {
                usageError("--clock takes a whole number of ticks, not " + v);
            }
        } else {
            usageError("unknown option " + a);
        }
    }
    if (o.headless && !o.script) usageError("--headless needs --script FILE (or -)");
    return o;
}

fs::path besideBinary(const char* name) {
    if (char* base = SDL_GetBasePath()) {
        fs::path p = fs::path(base) / name;
        SDL_free(base);
        return p;
    }
    return fs::path(name);
}

fs::path dataDirectory(const Options& o) {
    if (o.dataDir) return *o.dataDir;
    if (char* pref = SDL_GetPrefPath("Tapalong", "tapalong")) {
        fs::path p(pref);
        SDL_free(pref);
        return p;
    }
    return fs::current_path();
}

// A clock that starts at a fixed tick count and moves with game time, for repeatable runs.
class GameTimeClock final : public tl::Clock {
  public:
    GameTimeClock(int64_t start, const tl::Engine** engine) : start_(start), engine_(engine) {}
    int64_t localTicks() const override {
        const double t = *engine_ ? (*engine_)->time() : 0.0;
        return start_ + static_cast<int64_t>(t * 1e7);
    }

  private:
    int64_t start_;
    const tl::Engine** engine_;
};

int playWindow(tl::Engine& engine, tl::Renderer& renderer) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!engine.quitting()) {
        if (!renderer.pumpEvents(engine)) break;
        const auto now = clock::now();
        // Game time follows the wall clock, but a stall (a dragged window) never jumps it far.
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        engine.step(dt);
        const auto frameTime = std::chrono::duration<double>(1.0 / std::max(1, engine.targetFrameRate()));
        const auto deadline = now + std::chrono::duration_cast<clock::duration>(frameTime);
        std::this_thread::sleep_until(deadline);
    }
    engine.quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options opts = parse(argc, argv);

    if (opts.headless) {
        // Same code paths with no display and no sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        tl::ScriptRunner::installSignalHandlers();
    }
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::cerr << "tapalong: SDL could not start: " << SDL_GetError() << "\n";
        return 1;
    }
    TTF_Init();
    IMG_Init(IMG_INIT_PNG);

    const tl::Engine* enginePtr = nullptr;
    tl::EngineOptions eo;
    eo.assets = opts.assets ? fs::path(*opts.assets) : besideBinary("assets");
    eo.dataDir = dataDirectory(opts);
    eo.waitForBackgroundLoads = opts.headless;
    if (opts.clock) eo.clock = std::make_shared<GameTimeClock>(*opts.clock, &enginePtr);
    if (!fs::is_directory(eo.assets)) {
        std::cerr << "tapalong: no assets folder at " << eo.assets << "\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(eo.dataDir, ec);

    int status = 0;
    {
        tl::Engine engine(eo);
        enginePtr = &engine;
        if (opts.trace && !engine.trace().openFile(*opts.trace)) {
            std::cerr << "tapalong: cannot write the trace " << *opts.trace << "\n";
            return 2;
        }
        auto settings = std::make_shared<tl::Settings>();
        std::string error;
        const fs::path settingsFile = opts.settings ? fs::path(*opts.settings) : eo.assets / "settings.json";
        if (!settings->load(settingsFile, &error)) engine.log("Settings: " + error);
        engine.addService(settings);
        tl::StoreDatabase::install(engine);

        engine.addService(tl::AudioSystem::open(engine));
        // Headless runs only record the addresses they would open.
        engine.addService(std::make_shared<tl::LinkOpener>(
            engine, opts.headless ? tl::LinkOpener::Mode::RecordOnly : tl::LinkOpener::Mode::Open));
        tl::HttpClient::install(engine);
        // Registers itself as the presenter and installs the sprite cache.
        auto renderer = opts.headless ? tl::Renderer::createHeadless(engine)
                                      : tl::Renderer::createWindow(engine, "Tapalong");
        if (!renderer) {
            std::cerr << "tapalong: no renderer: " << SDL_GetError() << "\n";
            return 1;
        }

        tl::registerScenes(engine);
        const std::string first = opts.scene.value_or(tl::firstScene());
        if (!engine.scenes().has(first)) {
            std::cerr << "tapalong: no scene named " << first << "\n";
            return 2;
        }
        engine.scenes().load(first);

        if (opts.headless) {
            std::ifstream file;
            std::istream* in = &std::cin;
            if (*opts.script != "-") {
                file.open(*opts.script);
                if (!file) {
                    std::cerr << "tapalong: cannot read the script " << *opts.script << "\n";
                    return 2;
                }
                in = &file;
            }
            tl::ScriptRunner runner(engine, *in, std::cout);
            status = runner.run();
        } else {
            status = playWindow(engine, *renderer);
        }
        enginePtr = nullptr;
    }
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return status;
}
