#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "scenarios/RunnerProcess.h"
#include "support/BuildPaths.h"

namespace tl::test {
namespace {

struct BadScript {
    const char* name;
    const char* script;
    const char* message;  // part of what the runner says on standard error
};

class RunnerRejects : public ::testing::TestWithParam<BadScript> {};

TEST_P(RunnerRejects, StopsWithStatusTwoAndSaysWhy) {
    std::string err;
    EXPECT_EQ(RunnerProcess::runScript(GetParam().script, {}, &err), 2);
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RunnerRejects,
    ::testing::Values(
        BadScript{"UnknownCommand", "frames 1\njump 3\n", "line 2: unknown command"},
        BadScript{"NotANumber", "frames lots\n", "cannot read a number"},
        BadScript{"NegativeWait", "wait -1\n", "wait takes seconds"},
        BadScript{"MissingObject", "frames 2\ntap NoSuchButton\n", "no object at \"NoSuchButton\""},
        BadScript{"AmbiguousName", "frames 2\ntap Picture\n", "names 12 objects"},
        BadScript{"MissingArgument", "frames 2\ndrag LevelButton0 1\n", "wrong number of arguments"},
        // Counts beyond any frame counter once ran zero frames and passed.
        BadScript{"FramesBeyondAnyCount", "frames 1e19\n", "frames takes at most"},
        BadScript{"FramesAtTheInt64Limit", "frames 9223372036854775807\n", "frames takes at most"},
        BadScript{"FramesHuge", "frames 1e300\n", "frames takes at most"},
        BadScript{"WaitHuge", "wait 1e300\n", "wait takes at most"},
        BadScript{"WaitAtTheInt64Limit", "wait 9223372036854775807\n", "wait takes at most"},
        BadScript{"DumpToAFullDisk", "frames 1\ndump /dev/full\n", "could not write the dump"},
        BadScript{"TypeWithoutText", "type   \n", "type needs text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Runner, HelpAndBadOptions) {
    const std::string bin = "'" + builtGame().string() + "'";
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " --help >/dev/null").c_str())), 0);
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " --headless >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " --bogus >/dev/null 2>&1").c_str())), 2);
}

TEST(Runner, ATraceLostToAFullDiskIsAnError) {
    std::string err;
    EXPECT_EQ(RunnerProcess::runScript("frames 3\nquit\n", {"--trace", "/dev/full"}, &err), 2);
    EXPECT_NE(err.find("could not write the trace"), std::string::npos) << err;
}

// A screenshot takes a new name or replaces a regular file; it never writes through a link or
// into a FIFO (or a device: the same check refuses every kind of file that is not regular).
TEST(Runner, ScreenshotReplacesOnlyRegularFiles) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path kept = dir.path() / "kept.txt";
    std::ofstream(kept) << "keep me";
    const fs::path link = dir.path() / "link.png";
    fs::create_symlink(kept, link);
    const fs::path fifo = dir.path() / "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path existing = dir.path() / "old.png";
    std::ofstream(existing) << "an old screenshot";

    struct Case {
        fs::path target;
        int status;
    };
    for (const Case& c : {Case{link, 2}, Case{fifo, 2}, Case{existing, 0}, Case{dir.path() / "new.png", 0}}) {
        std::string err;
        EXPECT_EQ(RunnerProcess::runScript("frames 1\nscreenshot " + c.target.string() + "\n", {}, &err),
                  c.status)
            << c.target << ": " << err;
        if (c.status == 0) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target))) << c.target;
            std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> png(IMG_Load(c.target.c_str()),
                                                                     SDL_FreeSurface);
            EXPECT_TRUE(png) << c.target;
        } else {
            EXPECT_NE(err.find("could not write the screenshot"), std::string::npos) << err;
        }
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_fifo(fifo));
    std::ifstream in(kept);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "keep me");
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".png."), std::string::npos) << "left behind: " << entry.path();
}

// SIGINT and SIGTERM stop a run with 128 + the signal: in a long run of frames, and while the
// runner waits for its next line.
TEST(Runner, SignalsStopARunAtOnce) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer runs a signal's handler at its own next safe point, after the blocked read has
    // already returned: the game then sees a plain end of its input, which no other build does.
    GTEST_SKIP() << "signal handlers run late under ThreadSanitizer";
#endif
    // A run that ignored the signal would go on for hours; the bound only has to outlast a
    // machine busy with other builds.
    constexpr double kPatience = 30.0;
    for (const int sig : {SIGINT, SIGTERM}) {
        RunnerProcess busy;
        busy.dump();  // running and reading
        busy.send("frames 999999999");
        usleep(200000);
        EXPECT_EQ(busy.signalAndWait(sig, kPatience), 128 + sig) << "signal " << sig << " in a long run";

        RunnerProcess idle;
        idle.dump();
        EXPECT_EQ(idle.signalAndWait(sig, kPatience), 128 + sig) << "signal " << sig << " while reading";
    }
}

// With no level chosen the game scene's slots have no pictures: tapping them answers nothing.
TEST(Runner, SlotsWithoutPicturesTakeNoTaps) {
    TempDir dir;
    const auto trace = dir.path() / "trace.jsonl";
    std::string script = "frames 3\n";
    for (int k = 0; k < 4; ++k) script += "tap GameBoards/ColorBoard/btn" + std::to_string(k) + "\n";
    script += "frames 3\nquit\n";
    std::string err;
    ASSERT_EQ(RunnerProcess::runScript(script, {"--scene", "GameScene", "--trace", trace.string()}, &err), 0)
        << err;
    int answers = 0;
    for (const auto& e : readTrace(trace))
        if (e["event"] == "publish" && (e["type"] == "OnCorrect" || e["type"] == "OnWrong")) ++answers;
    EXPECT_EQ(answers, 0);
}

// Without a display the play script says what it needs and stops, before building anything.
TEST(Runner, PlayScriptWithoutADisplaySaysSo) {
    TempDir dir;
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                            TAPALONG_SOURCE_DIR + "/scripts/play >/dev/null 2>" +
                            (dir.path() / "err").string();
    const int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
    std::ifstream in(dir.path() / "err");
    std::string err((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(err.find("needs a display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

// The engine's own demo: a button that publishes, a routine, a tween and a screenshot.
TEST(Runner, DrivesTheEngineDemoFromAScriptFile) {
    TempDir dir;
    const auto shot = dir.path() / "demo.png";
    const auto trace = dir.path() / "trace.jsonl";
    const auto dumpFile = dir.path() / "dump.json";
    std::string err;
    const std::string script =
        "frames 2\n# a comment line\ntap DemoButton   # tap it once\nwait 2.5\nscreenshot " + shot.string() +
        "\ndump " + dumpFile.string() + "\nquit\n";
    ASSERT_EQ(RunnerProcess::runScript(script, {"--scene", "EngineDemo", "--trace", trace.string()}, &err), 0)
        << err;

    const auto events = readTrace(trace);
    int taps = 0, ticks = 0;
    for (const auto& e : events) {
        EXPECT_TRUE(e.contains("frame") && e.contains("t"));
        if (e["event"] == "publish" && e["type"] == "DemoTapped") {
            ++taps;
            EXPECT_EQ(e["data"], 1);
        }
        if (e["event"] == "log" && e["text"].get<std::string>().rfind("demo tick", 0) == 0) ++ticks;
    }
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(ticks, 2);

    std::ifstream df(dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(df);
    ASSERT_NE(findObject(dump, "Counter"), nullptr);
    EXPECT_EQ((*findObject(dump, "Counter"))["text"], "Taps: 1");
    EXPECT_EQ((*findObject(dump, "Star"))["position"], nlohmann::json::array({3.0, -3.0, 0.0}))
        << "the tween ended";

    // The red picture sits at world (-5, 1): reference pixel (420, 432).
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> png(IMG_Load(shot.string().c_str()),
                                                             SDL_FreeSurface);
    ASSERT_TRUE(png) << IMG_GetError();
    EXPECT_EQ(png->w, 1920);
    EXPECT_EQ(png->h, 1080);
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(
        SDL_ConvertSurfaceFormat(png.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    auto pixel = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto red = pixel(420, 450);
    EXPECT_GT(red[0], 150);
    EXPECT_LT(red[1], 110);
    EXPECT_LT(red[2], 110);
    const auto blue = pixel(1500, 450);  // the blue one at (5, 1)
    EXPECT_GT(blue[2], red[2] + 60);
}

}  // namespace
}  // namespace tl::test
