// Tapalong side by side with bare_sdl (a minimal SDL2 program built with the benchmarks), in the
// same run on the same machine, so the ratios mean the same anywhere. Prints a Markdown table.
//   build/bench/tapalong_compare [RUNS]          headless rows only without a display
//   xvfb-run -a build/bench/tapalong_compare     every row
// Each figure is the median of RUNS runs (default 5; the 10 s idle rows use 3).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    double wall = 0;  // seconds from fork to exit
    double cpu = 0;   // user + system seconds
    double peakMiB = 0;
    bool ok = false;
};

// Runs the program directly (no shell), output discarded, and measures it alone.
Run run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::fflush(stdout);  // or the child repeats what is buffered
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Run r;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
            usage.ru_stime.tv_usec / 1e6;
    r.peakMiB = usage.ru_maxrss / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Peak memory was to stay within 57 MiB against a bare program of 18 MiB: that ratio.
constexpr double kMemoryGoal = 57.0 / 18.0;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    double wall, cpuShare, peakMiB;
    bool ok;
};

// Both programs in turn, RUNS times, so machine load falls on both alike.
std::pair<Figures, Figures> compare(int runs, const std::vector<std::string>& app,
                                    const std::vector<std::string>& bare,
                                    const std::vector<std::string>& env) {
    std::vector<double> aw, ac, am, bw, bc, bm;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const Run a = run(app, env);
        const Run b = run(bare, env);
        ok = ok && a.ok && b.ok;
        aw.push_back(a.wall);
        ac.push_back(a.cpu / a.wall);
        am.push_back(a.peakMiB);
        bw.push_back(b.wall);
        bc.push_back(b.cpu / b.wall);
        bm.push_back(b.peakMiB);
    }
    return {{median(aw), median(ac), median(am), ok}, {median(bw), median(bc), median(bm), ok}};
}

void row(const std::string& what, double app, double bare, const char* unit, double goal, bool ok) {
    const double ratio = bare > 0 ? app / bare : 0;
    std::printf("| %s | %.3f %s | %.3f %s | %.1fx | <= %.1fx%s |\n", what.c_str(), app, unit, bare, unit,
                ratio, goal, ok ? (ratio <= goal ? "" : " (over)") : " (a run failed)");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int idleRuns = std::min(runs, 3);
    const fs::path assets = TAPALONG_ASSETS_DIR;
    const fs::path dir = fs::temp_directory_path() / ("tapalong-compare-" + std::to_string(getpid()));
    fs::create_directories(dir);

    // The bare program's picture: one of the game's own, as a PNG.
    const std::string png = (dir / "picture.png").string();
    SDL_Surface* art = IMG_Load((assets / "sprites/mascot/idle.svg").c_str());
    if (!art || IMG_SavePNG(art, png.c_str()) != 0) {
        std::fprintf(stderr, "tapalong_compare: cannot make the picture: %s\n", IMG_GetError());
        return 1;
    }
    SDL_FreeSurface(art);
    const std::string font = (assets / "fonts/Andika-Regular.ttf").string();
    const std::string script = (dir / "first.txt").string();
    std::ofstream(script) << "frames 1\nquit\n";
    // A device the game has run on before: its picture cache is filled.
    const std::string data = (dir / "data").string();
    run({TAPALONG_BIN, "--headless", "--script", script, "--data-dir", data}, {});

    std::printf("| | Tapalong | bare SDL2 | ratio | goal |\n|---|---|---|---|---|\n");
    {
        const auto [a, b] =
            compare(runs, {TAPALONG_BIN, "--headless", "--script", script, "--data-dir", data},
                    {BARE_SDL_BIN, "--headless", png, font}, {});
        row("start to first frame, headless", a.wall, b.wall, "s", 1.5, a.ok);
        const std::string cold = (dir / "cold").string();
        std::vector<double> colds;
        bool coldOk = true;
        for (int i = 0; i < runs; ++i) {
            fs::remove_all(cold);
            const Run c = run({TAPALONG_BIN, "--headless", "--script", script, "--data-dir", cold}, {});
            coldOk = coldOk && c.ok;
            colds.push_back(c.wall);
        }
        row("start to first frame, headless, first run on a device (empty data folder)", median(colds),
            b.wall, "s", 1.5, coldOk);
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("\n(no display: the window rows need one, e.g. xvfb-run -a %s)\n", argv[0]);
        fs::remove_all(dir);
        return 0;
    }
    struct Renderer {
        const char* name;
        std::vector<std::string> env;
    };
    const Renderer renderers[] = {{"accelerated", {}}, {"software", {"SDL_RENDER_DRIVER=software"}}};
    const std::vector<std::string> app{TAPALONG_BIN, "--data-dir", data};
    const std::vector<std::string> bare{BARE_SDL_BIN, png, font};
    // The headless runs made no pixels. A device the game has run on in a window has them cached
    // at the sizes they are drawn at: the first window run rasterises, the next learns the drawn
    // sizes.
    for (int i = 0; i < 2; ++i) run(app, {"TAPALONG_QUIT_AFTER_FRAMES=1"});
    double bareSoftware = 0;
    for (const Renderer& r : renderers) {
        auto env = r.env;
        env.push_back("TAPALONG_QUIT_AFTER_FRAMES=1");
        const auto [a, b] = compare(runs, app, bare, env);
        row(std::string("start to first frame, window, ") + r.name, a.wall, b.wall, "s", 1.5, a.ok);
        bareSoftware = b.wall;
    }
    {
        // Every picture rasterised at the window's scale, and the database made.
        const std::string cold = (dir / "cold-window").string();
        std::vector<double> colds;
        bool ok = true;
        for (int i = 0; i < runs; ++i) {
            fs::remove_all(cold);
            const Run a = run({TAPALONG_BIN, "--data-dir", cold},
                              {"SDL_RENDER_DRIVER=software", "TAPALONG_QUIT_AFTER_FRAMES=1"});
            ok = ok && a.ok;
            colds.push_back(a.wall);
        }
        row("start to first frame, window, software, first run on a device (empty data folder)",
            median(colds), bareSoftware, "s", 1.5, ok);
    }
    for (const Renderer& r : renderers) {
        auto env = r.env;
        env.push_back("TAPALONG_QUIT_AFTER_FRAMES=300");  // 10 s at 30 frames a second
        const auto [a, b] = compare(idleRuns, app, bare, env);
        row(std::string("idle CPU on the level screen over 10 s, ") + r.name, a.cpuShare * 100,
            b.cpuShare * 100, "% of a core", 1.5, a.ok);
        if (std::string(r.name) == "software") {
            row("peak memory, software window, level screen", a.peakMiB, b.peakMiB, "MiB", kMemoryGoal, a.ok);
            auto gameEnv = r.env;
            gameEnv.push_back("TAPALONG_QUIT_AFTER_FRAMES=90");
            std::vector<std::string> game = app;
            game.insert(game.end(), {"--scene", "GameScene"});
            const auto [g, gb] = compare(idleRuns, game, bare, gameEnv);
            row("peak memory, software window, game scene", g.peakMiB, gb.peakMiB, "MiB", kMemoryGoal, g.ok);
        }
    }
    fs::remove_all(dir);
    return 0;
}
