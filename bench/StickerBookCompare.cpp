// The sticker book with 10, 1,000 and 10,000 placements, side by side in one run: opening it, its
// idle CPU, its peak memory and its frames, each beside the 10-placement book's, and the bare SDL2
// program's idle in the same run. Prints a Markdown table.
//   xvfb-run -a build/bench/tapalong_sticker_compare [RUNS]
//   build/bench/tapalong_sticker_compare --make DIR N      a data directory with a book of N
// Each case runs in a fresh process of this program (so its peak memory is its own), as a window
// on the accelerated renderer and on the plain software path (SDL_FRAMEBUFFER_ACCELERATION=0).
// Each figure is the median of RUNS runs (default 3).
#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/question/ScoreManager.h"
#include "app/rewards/StickerController.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/SdlRuntime.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteLayer.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"
#include "scenes/AppSetup.h"

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

namespace {

using namespace tl;

constexpr int kSizes[] = {10, 1000, 10000};
constexpr double kFrame = 1.0 / 30.0;
constexpr int kIdleFrames = 150;  // 5 s

double seconds(Steady::duration d) {
    return std::chrono::duration<double>(d).count();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A book of n placements written through the store as the game writes them: each placement one
// transaction that claims its number from the count (here all inside one outer transaction, which
// spares the bench a full sync per placement). Where a child puts stickers: anywhere on the page,
// and often just where the new ones lie (a tap without a drag).
void makeBook(const fs::path& data, int n) {
    fs::create_directories(data);
    Trace trace;
    Log log(trace);
    log.setEcho(false);
    PrefStore prefs(std::make_shared<StoreDatabase>(data, log));
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> x(-8.0f, 8.0f), y(-4.5f, 4.5f);
    std::uniform_int_distribution<int> sprite(1, 24), spot(0, 3), kind(0, 9);
    prefs.transaction([&] {
        for (int i = 0; i < n; ++i) {
            const bool tapped = kind(rng) < 3;
            const Vec3 at = tapped ? StickerController::kChoiceSpots[spot(rng)] : Vec3{x(rng), y(rng), 0};
            const int index = sprite(rng);
            prefs.transaction([&] {
                const int k = prefs.getInt(StickerController::kCountKey, 0) + 1;
                prefs.setInt(StickerController::kCountKey, k);
                prefs.setInt(StickerController::spriteKey(k), index);
                prefs.setFloat(StickerController::positionKey(k, 'x'), at.x);
                prefs.setFloat(StickerController::positionKey(k, 'y'), at.y);
                prefs.setFloat(StickerController::positionKey(k, 'z'), at.z);
            });
        }
    });
}

// The stickers of earlier visits the book shows: copies of the template, or drawn by the book.
int restoredStickers(Engine& engine) {
    int n = 0;
    engine.scenes().forEachObject([&](SceneObject& o) { n += o.name() == "Sticker" && o.activeSelf(); });
    const StickerController* book = StickerController::Instance();
    // A painting of thousands may take a few frames: the book is shown once it is whole.
    if (book && book->restoredLayer && !book->restoredLayer->complete()) return -1;
    return n + (book ? static_cast<int>(book->restored().size()) : 0);
}

struct Figures {
    double openMs = 0;     // from asking for the book to the frame that shows all of it
    double openCpuMs = 0;  // CPU time spent meanwhile
    double idleCpu = 0;    // % of a core in the book at rest
    double longestMs = 0;  // the longest frame's work, from the start (or the fifth answer) on
    double over33 = 0;     // frames whose work took longer than 33 ms
    double peakMiB = 0;    // of the whole process
    double kept = 0;       // runs shown from the painting an earlier visit kept (else painted)
    bool ok = false;
};

// One case, in this (fresh) process: the game in a window on `data`, entering the book either at
// once (as `--scene StickerScene`) or from a game scene's fifth right answer; then 5 s at rest.
// Writes its figures to standard output.
int child(const std::string& entry, const fs::path& data, int placements) {
    const auto start = Steady::now();
    const double cpuStart = cpuSeconds();
    SdlRuntime sdl(SdlRuntime::Display::Window);
    if (!sdl.ok()) return 1;
    EngineOptions o;
    o.assets = TAPALONG_ASSETS_DIR;
    o.dataDir = data;
    o.cacheDir = data / "cache";
    o.echoLog = false;
    Engine engine(o);
    installApp(engine, {.silent = true});
    const bool fromGame = entry == "game";
    SpriteCache::install(engine).setSvgDensity(Renderer::newWindowPictureScale());
    engine.scenes().load(fromGame ? "GameScene" : "StickerScene");
    auto renderer = Renderer::createWindow(engine, "Tapalong");
    if (!renderer) return 1;

    Figures f;
    auto deadline = Steady::now();
    auto frame = [&] {
        pumpEvents(engine);
        const auto t0 = Steady::now();
        engine.step(kFrame);
        const double ms = seconds(Steady::now() - t0) * 1000;
        deadline += std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(kFrame));
        if (deadline < Steady::now()) deadline = Steady::now();
        std::this_thread::sleep_until(deadline);
        return ms;
    };
    auto openedAt = start;
    double cpuAtOpen = cpuStart;
    if (fromGame) {
        for (int i = 0; i < 30; ++i) frame();
        for (int i = 0; i < ScoreManager::kSetSize; ++i) ScoreManager::Instance()->increaseQuestionNumber();
        openedAt = Steady::now();
        cpuAtOpen = cpuSeconds();
    }
    const auto inBook = [&] {
        const Scene* s = engine.scenes().current();
        return s && s->name() == "StickerScene";
    };
    bool shown = false;
    for (int i = 0; i < 30 * 20 && !shown; ++i) {
        const long drawn = renderer->framesDrawn();
        const double ms = frame();
        f.longestMs = std::max(f.longestMs, ms);
        f.over33 += ms > 33.0;
        if (fromGame && !inBook()) {
            openedAt = Steady::now();  // the book was asked for at the end of the last game frame
            cpuAtOpen = cpuSeconds();
            continue;
        }
        shown = inBook() && renderer->framesDrawn() > drawn && restoredStickers(engine) == placements;
    }
    if (!shown) return 1;
    f.openMs = seconds(Steady::now() - openedAt) * 1000;
    f.openCpuMs = (cpuSeconds() - cpuAtOpen) * 1000;
    for (int i = 0; i < 30; ++i) {
        const double ms = frame();
        f.longestMs = std::max(f.longestMs, ms);
        f.over33 += ms > 33.0;
    }
    const double cpu0 = cpuSeconds();
    const auto t0 = Steady::now();
    for (int i = 0; i < kIdleFrames; ++i) {
        const double ms = frame();
        f.longestMs = std::max(f.longestMs, ms);
        f.over33 += ms > 33.0;
    }
    f.idleCpu = (cpuSeconds() - cpu0) / seconds(Steady::now() - t0) * 100;
    const StickerController* book = StickerController::Instance();
    f.kept = book && book->restoredLayer && book->restoredLayer->fromCache() ? 1 : 0;
    std::printf("%f %f %f %f %f %f\n", f.openMs, f.openCpuMs, f.idleCpu, f.longestMs, f.over33, f.kept);
    return 0;
}

// Runs a program with extra environment, its output read back; peak memory from the kernel.
Figures run(const std::vector<std::string>& args, const std::vector<std::string>& env, bool parse) {
    int out[2];
    if (pipe(out) != 0) return {};
    std::fflush(stdout);
    const auto start = Steady::now();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        dup2(out[1], 1);
        close(out[0]);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Figures f;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    f.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (parse) {
        f.ok = f.ok && std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf", &f.openMs, &f.openCpuMs,
                                   &f.idleCpu, &f.longestMs, &f.over33, &f.kept) == 6;
    } else {
        const double wall = seconds(Steady::now() - start);
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        f.idleCpu = wall > 0 ? cpu / wall * 100 : 0;
    }
    return f;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

Figures medianOf(const std::vector<Figures>& runs) {
    Figures m;
    m.ok = !runs.empty();
    std::vector<double> a, b, c, d, e, p;
    for (const Figures& r : runs) {
        m.ok = m.ok && r.ok;
        a.push_back(r.openMs);
        b.push_back(r.openCpuMs);
        c.push_back(r.idleCpu);
        d.push_back(r.longestMs);
        e.push_back(r.over33);
        p.push_back(r.peakMiB);
    }
    m.openMs = median(a);
    m.openCpuMs = median(b);
    m.idleCpu = median(c);
    m.longestMs = median(d);
    m.over33 = median(e);
    m.peakMiB = median(p);
    for (const Figures& r : runs) m.kept += r.kept;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--case") == 0) return child(argv[2], argv[3], std::atoi(argv[4]));
    // A book to look at by hand: tapalong --data-dir DIR --scene StickerScene
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
        makeBook(argv[2], std::atoi(argv[3]));
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path dir = fs::temp_directory_path() / ("tapalong-sticker-compare-" + std::to_string(getpid()));
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        std::printf("(no display: SDL's dummy video driver, so both paths draw in software)\n\n");

    std::map<int, fs::path> books;
    for (int n : kSizes) {
        books[n] = dir / ("book" + std::to_string(n));
        makeBook(books[n], n);
    }
    struct Path {
        const char* name;
        std::vector<std::string> env;
    };
    const Path paths[] = {{"accelerated", {}},
                          {"software", {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"}}};
    // The bare program's picture: one of the game's own, as a PNG.
    const fs::path assets = TAPALONG_ASSETS_DIR;
    const std::string png = (dir / "picture.png").string();
    SDL_Surface* art = IMG_Load((assets / "sprites/mascot/idle.svg").c_str());
    if (!art || IMG_SavePNG(art, png.c_str()) != 0) {
        std::fprintf(stderr, "tapalong_sticker_compare: cannot make the picture: %s\n", IMG_GetError());
        return 1;
    }
    SDL_FreeSurface(art);
    std::printf(
        "| | 10 placements | 1,000 | ratio | 10,000 | ratio | goal |\n|---|---|---|---|---|---|---|\n");
    for (const Path& path : paths) {
        // A device the game has run on: the pictures are cached at the sizes they are drawn at.
        for (int n : kSizes)
            for (int i = 0; i < 2; ++i)
                run({self, "--case", "scene", books[n].string(), std::to_string(n)}, path.env, true);
        std::map<int, Figures> scene, game;
        for (int n : kSizes) {
            std::vector<Figures> s, g;
            for (int i = 0; i < runs; ++i) {
                s.push_back(
                    run({self, "--case", "scene", books[n].string(), std::to_string(n)}, path.env, true));
                g.push_back(
                    run({self, "--case", "game", books[n].string(), std::to_string(n)}, path.env, true));
            }
            scene[n] = medianOf(s);
            game[n] = medianOf(g);
        }
        // The bare program idles for 6 s; its start is a small part of that.
        std::vector<Figures> bare;
        auto bareEnv = path.env;
        bareEnv.push_back("TAPALONG_QUIT_AFTER_FRAMES=180");
        for (int i = 0; i < runs; ++i)
            bare.push_back(
                run({BARE_SDL_BIN, png, (assets / "fonts/Andika-Regular.ttf").string()}, bareEnv, false));
        const Figures bareIdle = medianOf(bare);
        const auto row = [&](const std::string& what, const std::map<int, Figures>& by,
                             double Figures::*field, const char* unit, const char* goal) {
            const double base = by.at(10).*field;
            const auto cell = [&](int n) {
                char b[64];
                std::snprintf(b, sizeof b, "%.1f %s", by.at(n).*field, unit);
                return std::string(b);
            };
            const auto ratio = [&](int n) {
                char b[32];
                std::snprintf(b, sizeof b, "%.2fx", base > 0 ? by.at(n).*field / base : 0.0);
                return std::string(b);
            };
            const bool ok = by.at(10).ok && by.at(1000).ok && by.at(10000).ok;
            std::printf("| %s, %s | %s | %s | %s | %s | %s | %s%s |\n", what.c_str(), path.name,
                        cell(10).c_str(), cell(1000).c_str(), ratio(1000).c_str(), cell(10000).c_str(),
                        ratio(10000).c_str(), goal, ok ? "" : " (a run failed)");
        };
        row("opening the book (`--scene`)", scene, &Figures::openMs, "ms", "<= 1.2x");
        row("CPU while opening", scene, &Figures::openCpuMs, "ms", "<= 1.2x");
        row("opening after the fifth answer", game, &Figures::openMs, "ms", "<= 1.2x");
        row("idle CPU in the book", scene, &Figures::idleCpu, "% of a core", "<= 1.2x");
        row("peak memory", scene, &Figures::peakMiB, "MiB", "<= 1.2x");
        row("longest frame (`--scene`)", scene, &Figures::longestMs, "ms", "<= 1.2x");
        row("longest frame from the fifth answer on", game, &Figures::longestMs, "ms", "<= 33 ms");
        row("frames over 33 ms from the fifth answer on", game, &Figures::over33, "", "0");
        row("runs shown from the kept painting (`--scene`)", scene, &Figures::kept, "", "all");
        std::printf("| bare SDL2 program idle, %s | %.1f %% of a core | | | | | |\n", path.name,
                    bareIdle.idleCpu);
    }
    fs::remove_all(dir);
    return 0;
}
