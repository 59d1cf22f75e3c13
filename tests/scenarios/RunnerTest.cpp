#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "scenarios/RunnerProcess.h"

namespace tl::test {
namespace {

std::vector<nlohmann::json> readTrace(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

const nlohmann::json* object(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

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
        BadScript{"MissingArgument", "frames 2\ndrag LevelButton0 1\n", "wrong number of arguments"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Runner, HelpAndBadOptions) {
    const std::string bin = TAPALONG_BIN;
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " --help >/dev/null").c_str())), 0);
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " --headless >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " --bogus >/dev/null 2>&1").c_str())), 2);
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
    ASSERT_NE(object(dump, "Counter"), nullptr);
    EXPECT_EQ((*object(dump, "Counter"))["text"], "Taps: 1");
    EXPECT_EQ((*object(dump, "Star"))["position"], nlohmann::json::array({3.0, -3.0, 0.0}))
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
