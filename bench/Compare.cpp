// Tapalong side by side with bare_sdl (a minimal SDL2 program built with the benchmarks), in the
// same run on the same machine, so the ratios mean the same anywhere. Prints a Markdown table.
//   build/bench/tapalong_compare [RUNS [ROWS]]   the headless rows only without a display
//   xvfb-run -a build/bench/tapalong_compare     every row
// ROWS picks some of them: any of "start", "idle" (with memory), "play" and "quota", joined by
// commas ("quota": the real play on the plain software path on two cores with a quarter of a core's
// time, a CPU quota of 2.5 ms per 10 ms, where this machine lets a cgroup be made; not by default).
// With TAPALONG_COMPARE_KEEP=DIR the real-play sessions' frame times are kept there, one line a
// frame (frame, work, scene change, present in ms, scene).
// Start figures are the median of RUNS runs (default 5; the 10 s idle rows use 3). Every window row
// is measured on both paths a user's machine may take: accelerated (GL where there is one) and the
// plain software one SDL takes where there is no GL (a software renderer presenting straight to
// the window, without a GL framebuffer behind it). The real-play rows are one window session each:
// a whole set of five, the sticker scene and back to the level screen, then another level left by
// the house button, played by reading the screen from the game's dump, beside as many frames of the
// bare program.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

namespace fs = std::filesystem;
using tl::test::ChildProcess;

namespace {

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct Run {
    double wall = 0;        // seconds from its start to its exit
    double firstFrame = 0;  // seconds from its start to the end of the first frame (headless: of the start)
    double cpu = 0;         // user + system seconds
    double peakMiB = 0;
    bool ok = false;
};

double steadySeconds(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// Where each run writes its frames' times (both programs take TAPALONG_FRAME_TIMES).
fs::path gFramesFile;

// When the first frame in a frames file ended, in seconds of the steady clock; 0 when none.
double firstFrameEnd(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) return 0;
    std::istringstream words(line);
    long n = 0;
    double total = 0, change = 0, present = 0, end = 0;
    std::string scene;
    return words >> n >> total >> change >> present >> scene >> end ? end : 0;
}

// Waits for the program and measures it: wall time from its start.
Run finished(ChildProcess& program) {
    const ChildProcess::Exit& e = program.wait();
    Run r;
    r.wall = std::chrono::duration<double>(e.at - program.started()).count();
    r.cpu = e.cpuSeconds;
    r.peakMiB = e.peakMiB;
    r.ok = e.status == 0;
    return r;
}

// Runs the program directly (no shell), output discarded, and measures it alone. The time to its
// first frame is what the program wrote in its frames file, so what it does after (closing the
// sound device, the stores) is not counted there.
Run run(const std::vector<std::string>& args, std::vector<std::string> env) {
    std::error_code ec;
    const bool ownFile = std::any_of(env.begin(), env.end(), [](const std::string& e) {
        return e.rfind("TAPALONG_FRAME_TIMES=", 0) == 0;
    });
    if (!gFramesFile.empty() && !ownFile) {
        fs::remove(gFramesFile, ec);
        env.push_back("TAPALONG_FRAME_TIMES=" + gFramesFile.string());
    }
    // A window system still tearing down the last run's window slows the next one's start by
    // up to half of it, on whichever side comes next: each window run starts on a settled display.
    if (std::find(args.begin(), args.end(), "--headless") == args.end())
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ChildProcess program(args, {}, env);
    Run r = finished(program);
    const double end = gFramesFile.empty() || ownFile ? 0 : firstFrameEnd(gFramesFile);
    r.firstFrame = end > 0 ? end - steadySeconds(program.started()) : r.wall;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    double wall, firstFrame, cpuShare, peakMiB;
    bool ok;
};

// Both programs in turn, RUNS times, so machine load falls on both alike. `before` runs ahead of
// each of the game's runs (emptying its data folder, for a first run).
std::pair<Figures, Figures> compare(int runs, const std::vector<std::string>& app,
                                    const std::vector<std::string>& bare, const std::vector<std::string>& env,
                                    const std::function<void()>& before = {}) {
    std::vector<double> aw, af, ac, am, bw, bf, bc, bm;
    bool aok = true, bok = true;
    for (int i = 0; i < runs; ++i) {
        if (before) before();
        const Run a = run(app, env);
        const Run b = run(bare, env);
        aok = aok && a.ok;
        bok = bok && b.ok;
        aw.push_back(a.wall);
        af.push_back(a.firstFrame);
        ac.push_back(a.cpu / a.wall);
        am.push_back(a.peakMiB);
        bw.push_back(b.wall);
        bf.push_back(b.firstFrame);
        bc.push_back(b.cpu / b.wall);
        bm.push_back(b.peakMiB);
    }
    return {{median(aw), median(af), median(ac), median(am), aok},
            {median(bw), median(bf), median(bc), median(bm), bok}};
}

void row(const std::string& what, double app, double bare, const char* unit, double goal, bool ok) {
    const double ratio = bare > 0 ? app / bare : 0;
    std::printf("| %s | %.3f %s | %.3f %s | %.1fx | <= %.1fx%s |\n", what.c_str(), app, unit, bare, unit,
                ratio, goal, ok ? (ratio <= goal ? "" : " (over)") : " (a run failed)");
    std::fflush(stdout);
}

// ---- Real play ----

// The game in its window, played line by line over its standard input.
class Player {
  public:
    Player(const std::vector<std::string>& args, const std::vector<std::string>& env)
        : game_(args, {.input = true, .output = true}, env) {}

    bool ok() const { return ok_; }
    void send(const std::string& line) {
        if (ok() && !game_.send(line)) ok_ = false;
    }
    nlohmann::json dump() {
        send("dump");
        std::string text;
        if (ok() && !game_.readLine(text)) ok_ = false;
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded()) ok_ = false;
        return j;
    }
    // Frames until the dump satisfies `done`, at most `seconds` of game time.
    template <class Done>
    nlohmann::json until(Done done, double seconds) {
        for (double t = 0; ok() && t < seconds; t += 0.2) {
            nlohmann::json d = dump();
            if (ok() && done(d)) return d;
            send("wait 0.2");
        }
        ok_ = false;
        return {};
    }
    Run finish() {
        send("quit");
        return finished(game_);
    }

  private:
    ChildProcess game_;
    bool ok_ = true;
};

const nlohmann::json* object(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

std::string text(const nlohmann::json& dump, const std::string& path) {
    const auto* o = object(dump, path);
    return o && (*o)["text"].is_string() ? (*o)["text"].get<std::string>() : std::string();
}

// The colour board's button that shows the asked colour, or empty.
std::string rightColour(const nlohmann::json& dump) {
    const std::string caption = text(dump, "QuestionText");
    const std::string prefix = "Which color is ";
    if (caption.rfind(prefix, 0) != 0 || caption.size() <= prefix.size() + 1) return {};
    const std::string colour = caption.substr(prefix.size(), caption.size() - prefix.size() - 1);
    for (int k = 0; k < 4; ++k) {
        const std::string path = "GameBoards/ColorBoard/btn" + std::to_string(k);
        const auto* b = object(dump, path);
        if (b && (*b)["activeInHierarchy"] == true && (*b)["sprite"] == colour) return path;
    }
    return {};
}

bool inScene(const nlohmann::json& d, const char* scene) {
    return d.is_object() && d["scene"] == scene;
}

// Plays the colour level's whole set, the sticker and back, then opens another level and leaves
// it by the house button; false when the game did not go as a child's play goes.
bool playSet(Player& p) {
    p.send("frames 2");
    if (!inScene(p.until([](const auto& d) { return inScene(d, "LevelScreen"); }, 10), "LevelScreen"))
        return false;
    p.send("wait 1");
    p.send("tap LevelButton0");
    for (int question = 1; question <= 5; ++question) {
        const auto d = p.until(
            [&](const auto& d) {
                return inScene(d, "GameScene") && text(d, "ScoreText") == std::to_string(question) + "/5" &&
                       !rightColour(d).empty();
            },
            10);
        if (!p.ok()) return false;
        p.send("wait 1");  // the question is heard
        p.send("tap " + rightColour(d));
        p.send(question < 5 ? "wait 3.1" : "wait 1.9");
    }
    if (!p.ok()) return false;
    p.until([](const auto& d) { return inScene(d, "StickerScene"); }, 10);
    p.send("wait 1");
    p.send("drag sticker2 -4.5 2.25");
    p.send("wait 2.5");
    p.until([](const auto& d) { return inScene(d, "LevelScreen"); }, 10);
    p.send("wait 2");
    // Another level, left by the house button before an answer.
    p.send("tap LevelButton1");
    p.until([](const auto& d) { return inScene(d, "GameScene") && !text(d, "QuestionText").empty(); }, 10);
    p.send("wait 1");
    p.send("tap HomeButton");
    p.until([](const auto& d) { return inScene(d, "LevelScreen"); }, 10);
    p.send("wait 1");
    return p.ok();
}

struct Frames {
    std::vector<double> ms;
    std::string longestAt;  // the scene the longest frame ended in
};

Frames readFrames(const fs::path& file) {
    Frames f;
    std::ifstream in(file);
    double longest = -1;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long n = 0;
        double total = 0, change = 0, present = 0;
        std::string scene;
        if (!(words >> n >> total >> change >> present >> scene)) continue;
        f.ms.push_back(total);
        if (total > longest) {
            longest = total;
            f.longestAt = scene;
        }
    }
    return f;
}

struct Distribution {
    double median = 0, p99 = 0, longest = 0;
    long over = 0;  // frames over 33 ms
};

Distribution distribution(std::vector<double> ms) {
    Distribution d;
    if (ms.empty()) return d;
    std::sort(ms.begin(), ms.end());
    d.median = ms[ms.size() / 2];
    d.p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(static_cast<double>(ms.size()) * 0.99))];
    d.longest = ms.back();
    d.over = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 33.0; });
    return d;
}

// A cgroup of the cpu controller (v2 or v1) with a quota of 2.5 ms per 10 ms, made for this run;
// empty where none can be made.
fs::path makeQuotaGroup() {
    const std::string name = "tapalong-compare-" + std::to_string(getpid());
    std::error_code ec;
    const auto put = [](const fs::path& file, const std::string& value) {
        std::ofstream out(file);
        out << value << std::flush;
        return static_cast<bool>(out);
    };
    if (fs::exists("/sys/fs/cgroup/cgroup.controllers")) {
        const fs::path g = fs::path("/sys/fs/cgroup") / name;
        if (fs::create_directory(g, ec) && put(g / "cpu.max", "2500 10000")) return g;
        fs::remove(g, ec);
    }
    const fs::path v1 = "/sys/fs/cgroup/cpu";
    if (fs::exists(v1 / "cpu.cfs_quota_us")) {
        const fs::path g = v1 / name;
        if (fs::create_directory(g, ec) && put(g / "cpu.cfs_period_us", "10000") &&
            put(g / "cpu.cfs_quota_us", "2500"))
            return g;
        fs::remove(g, ec);
    }
    return {};
}

// The program started in the group, on two cores.
std::vector<std::string> inQuota(const fs::path& group, const std::vector<std::string>& args) {
    std::vector<std::string> out{
        "/bin/sh", "-c", "echo $$ > \"$0/cgroup.procs\" && exec taskset -c 0,1 \"$@\"", group.string()};
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

std::string describe(const Distribution& d) {
    char s[160];
    std::snprintf(s, sizeof s, "median %.1f ms, p99 %.1f ms, longest %.1f ms, %ld over 33 ms", d.median,
                  d.p99, d.longest, d.over);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int idleRuns = std::min(runs, 3);
    const std::string picked = argc > 2 ? argv[2] : "start,idle,play";
    std::printf("(load average at the start: %s)\n\n", loadAverage().c_str());
    const auto wanted = [&](const char* rows) { return picked.find(rows) != std::string::npos; };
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
    gFramesFile = dir / "frames.txt";
    const std::string font = (assets / "fonts/Andika-Regular.ttf").string();
    const std::string script = (dir / "first.txt").string();
    std::ofstream(script) << "frames 1\nquit\n";
    const std::string gameScript = (dir / "game.txt").string();
    std::ofstream(gameScript) << "frames 15\ntap LevelButton0\nframes 300\nquit\n";
    // A device the game has run on before: its picture cache is filled.
    const std::string data = (dir / "data").string();
    run({TAPALONG_BIN, "--headless", "--script", script, "--data-dir", data}, {});
    const std::string cold = (dir / "cold").string();
    const auto emptyCold = [&] { fs::remove_all(cold); };

    std::printf("| | Tapalong | bare SDL2 | ratio | goal |\n|---|---|---|---|---|\n");
    if (wanted("start")) {
        // Headless, neither side draws: the game makes no pixels until a screenshot asks, and the
        // bare program loads its picture and font and ends.
        const std::vector<std::string> bare{BARE_SDL_BIN, "--headless", png, font};
        const auto [a, b] =
            compare(runs, {TAPALONG_BIN, "--headless", "--script", script, "--data-dir", data}, bare, {});
        row("start, headless, logic only (neither side draws)", a.firstFrame, b.firstFrame, "s", 1.5,
            a.ok && b.ok);
        const auto [c, cb] = compare(
            runs, {TAPALONG_BIN, "--headless", "--script", script, "--data-dir", cold}, bare, {}, emptyCold);
        row("start, headless, logic only, first run on a device (empty data folder)", c.firstFrame,
            cb.firstFrame, "s", 1.5, c.ok && cb.ok);
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("\n(no display: the window rows need one, e.g. xvfb-run -a %s)\n", argv[0]);
        fs::remove_all(dir);
        return 0;
    }
    struct Path {
        const char* name;
        const char* tag;  // in file names
        std::vector<std::string> env;
        double memoryGoal;
    };
    // Peak memory was to stay within 57 MiB against a bare program of 18 MiB (3.2x) where both
    // load GL; on the plain software path, where neither does, within 2x.
    const Path paths[] = {
        {"accelerated", "accelerated", {}, 57.0 / 18.0},
        {"plain software", "software", {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"}, 2.0},
    };
    const std::vector<std::string> app{TAPALONG_BIN, "--data-dir", data};
    const std::vector<std::string> bare{BARE_SDL_BIN, png, font};
    // The headless runs made no pixels. A device the game has run on in a window has them cached
    // at the sizes they are drawn at: the first window run rasterises, the next learns the drawn
    // sizes.
    for (int i = 0; i < 2; ++i) run(app, {"TAPALONG_QUIT_AFTER_FRAMES=1"});
    for (const Path& p : paths) {
        if (!wanted("start")) break;
        auto env = p.env;
        env.push_back("TAPALONG_QUIT_AFTER_FRAMES=1");
        const auto [a, b] = compare(runs, app, bare, env);
        row(std::string("start to first frame, window, ") + p.name, a.firstFrame, b.firstFrame, "s", 1.5,
            a.ok && b.ok);
        // Every picture rasterised at the window's scale, and the database made.
        const auto [c, cb] = compare(runs, {TAPALONG_BIN, "--data-dir", cold}, bare, env, emptyCold);
        row(std::string("start to first frame, window, ") + p.name +
                ", first run on a device (empty data folder)",
            c.firstFrame, cb.firstFrame, "s", 1.5, c.ok && cb.ok);
    }
    for (const Path& p : paths) {
        if (!wanted("idle")) break;
        auto env = p.env;
        env.push_back("TAPALONG_QUIT_AFTER_FRAMES=300");  // 10 s at 30 frames a second
        const auto [a, b] = compare(idleRuns, app, bare, env);
        // The game scene as a child reaches it: a level card tapped on the level screen, then
        // the first question waiting for an answer.
        std::vector<std::string> game = app;
        game.insert(game.end(), {"--script", gameScript});
        const auto [g, gb] = compare(idleRuns, game, bare, env);
        row(std::string("idle CPU over 10 s, level screen, ") + p.name, a.cpuShare * 100, b.cpuShare * 100,
            "% of a core", 1.5, a.ok && b.ok);
        row(std::string("idle CPU over 10 s, game scene, ") + p.name, g.cpuShare * 100, gb.cpuShare * 100,
            "% of a core", 1.5, g.ok && gb.ok);
        row(std::string("peak memory, level screen, ") + p.name, a.peakMiB, b.peakMiB, "MiB", p.memoryGoal,
            a.ok && b.ok);
        row(std::string("peak memory, game scene, ") + p.name, g.peakMiB, gb.peakMiB, "MiB", p.memoryGoal,
            g.ok && gb.ok);
    }

    if (wanted("play"))
        std::printf(
            "\n| real play: frame work, one session | Tapalong | bare SDL2 | goal |\n|---|---|---|---|\n");
    for (const Path& p : paths) {
        if (!wanted("play")) break;
        const fs::path appTimes = dir / "app-frames.txt", bareTimes = dir / "bare-frames.txt";
        auto env = p.env;
        env.push_back("TAPALONG_FRAME_TIMES=" + appTimes.string());
        Player player({TAPALONG_BIN, "--data-dir", data, "--script", "-"}, env);
        const bool played = playSet(player);
        const Run a = player.finish();
        const Frames app = readFrames(appTimes);
        auto bareEnv = p.env;
        bareEnv.push_back("TAPALONG_FRAME_TIMES=" + bareTimes.string());
        bareEnv.push_back("TAPALONG_QUIT_AFTER_FRAMES=" + std::to_string(std::max<size_t>(app.ms.size(), 1)));
        const Run b = run(bare, bareEnv);
        const Distribution da = distribution(app.ms), db = distribution(readFrames(bareTimes).ms);
        if (const char* keep = std::getenv("TAPALONG_COMPARE_KEEP")) {
            std::error_code ec;
            fs::create_directories(keep, ec);
            const std::string tag = p.tag;
            fs::copy_file(appTimes, fs::path(keep) / ("tapalong-" + tag + ".txt"),
                          fs::copy_options::overwrite_existing, ec);
            fs::copy_file(bareTimes, fs::path(keep) / ("bare-" + tag + ".txt"),
                          fs::copy_options::overwrite_existing, ec);
        }
        const bool ok = played && a.ok && b.ok && !app.ms.empty();
        const bool within = da.over == 0 && da.p99 <= 12.0;
        std::printf(
            "| a set of five, the sticker and back, a game left by the house button, %s, %zu frames | %s "
            "(longest in %s) | %s | none over "
            "33 ms, p99 <= 12 ms%s |\n",
            p.name, app.ms.size(), describe(da).c_str(), app.longestAt.c_str(), describe(db).c_str(),
            ok ? (within ? "" : " (over)") : " (the session failed)");
        std::fflush(stdout);
    }
    if (wanted("quota")) {
        const fs::path group = makeQuotaGroup();
        if (group.empty()) {
            std::printf(
                "\n(no CPU quota on this machine: the quota row needs a cgroup of the cpu controller)\n");
        } else {
            const fs::path appTimes = dir / "quota-frames.txt", bareTimes = dir / "quota-bare-frames.txt";
            std::vector<std::string> env{"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"};
            auto appEnv = env;
            appEnv.push_back("TAPALONG_FRAME_TIMES=" + appTimes.string());
            Player player(inQuota(group, {TAPALONG_BIN, "--data-dir", data, "--script", "-"}), appEnv);
            const bool played = playSet(player);
            const Run a = player.finish();
            const Frames app = readFrames(appTimes);
            env.push_back("TAPALONG_FRAME_TIMES=" + bareTimes.string());
            env.push_back("TAPALONG_QUIT_AFTER_FRAMES=" + std::to_string(std::max<size_t>(app.ms.size(), 1)));
            const Run b = run(inQuota(group, bare), env);
            const Frames bareFrames = readFrames(bareTimes);
            const Distribution da = distribution(app.ms), db = distribution(bareFrames.ms);
            const auto over50 = [](const std::vector<double>& ms) {
                return std::count_if(ms.begin(), ms.end(), [](double v) { return v > 50.0; });
            };
            const bool ok = played && a.ok && b.ok && !app.ms.empty();
            std::printf(
                "\n| real play on 2 cores with a CPU quota of 2.5 ms per 10 ms | Tapalong | bare SDL2 | goal "
                "|\n|---|---|---|---|\n| a set of five, the sticker and back, a game left by the house "
                "button, plain software, %zu frames | %s, %ld over 50 ms (longest in %s) | %s, %ld over 50 "
                "ms "
                "| none over 50 ms%s |\n",
                app.ms.size(), describe(da).c_str(), static_cast<long>(over50(app.ms)), app.longestAt.c_str(),
                describe(db).c_str(), static_cast<long>(over50(bareFrames.ms)),
                ok ? (over50(app.ms) == 0 ? "" : " (over)") : " (the session failed)");
            if (const char* keep = std::getenv("TAPALONG_COMPARE_KEEP")) {
                std::error_code ec;
                fs::create_directories(keep, ec);
                fs::copy_file(appTimes, fs::path(keep) / "tapalong-quota.txt",
                              fs::copy_options::overwrite_existing, ec);
            }
            std::error_code ec;
            fs::remove(group, ec);
        }
    }
    std::printf("\n(load average at the end: %s)\n", loadAverage().c_str());
    fs::remove_all(dir);
    return 0;
}
