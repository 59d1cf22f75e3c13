#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/Files.h"
#include "scenarios/RunnerProcess.h"
#include "support/BuildPaths.h"
#include "support/HttpTestServer.h"
#include "support/PromoFeed.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSample = fs::path(TAPALONG_SOURCE_DIR) / "tests" / "fixtures" / "promo-feed";
constexpr const char* kClock = "640736352000000000";  // 1 June 2031: grown-ups were born 1931 to 2013

// The sample feed with this server's address in its links.
std::string sampleFeed(const HttpTestServer& server) {
    std::string feed = readWholeFile(kSample / "feed.json").value();
    for (size_t at; (at = feed.find("@BASE@")) != std::string::npos;) feed.replace(at, 6, server.url(""));
    return feed;
}

// The sample feed and its pictures, as the maker's server would give them.
void serveSample(HttpTestServer& server) {
    server.set("/feed.json", 200, sampleFeed(server));
    for (const auto& f : fs::directory_iterator(kSample / "images"))
        server.set("/images/" + f.path().filename().string(), 200, readWholeFile(f.path()).value());
}

// The shipped settings with the feed address and the gate as given.
fs::path settingsFile(const fs::path& dir, const std::string& url, bool gate = true) {
    std::ifstream in(builtAssets() / "settings.json");
    json s = json::parse(in);
    s["url"] = url;
    s["AppID"] = "tapalong";
    s["AndroidParentGate"] = gate;
    const fs::path file = dir / "settings.json";
    std::ofstream(file) << s.dump();
    return file;
}

bool active(const json& dump, const std::string& path) {
    const json* o = findObject(dump, path);
    return o && (*o)["active"].get<bool>();
}

// Runs frames a few at a time, giving the network real time between them, until the ready
// button shows; the frames it took, or -1. With some patience it goes on past maxFrames until that
// much real time has passed, so a busy machine gets as long as the downloads need.
int framesUntilReady(RunnerProcess& game, int maxFrames = 1500,
                     std::chrono::seconds patience = std::chrono::seconds(0)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (int frames = 0; frames <= maxFrames || std::chrono::steady_clock::now() < deadline; frames += 3) {
        if (active(game.dump(), "PromoButton")) return frames;
        game.send("frames 3");
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return -1;
}

std::array<int, 3> pixel(const fs::path& png, int x, int y) {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> raw(IMG_Load(png.c_str()), SDL_FreeSurface);
    if (!raw) return {-1, -1, -1};
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(
        SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

TEST(PromoScenario, OnlineFirstThenOfflineFromTheCache) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    auto server = std::make_unique<HttpTestServer>();
    serveSample(*server);
    const fs::path settings = settingsFile(dir.path(), server->url("/feed.json"));
    const std::vector<std::string> args{"--settings", settings.string(), "--data-dir", data.string()};
    {
        RunnerProcess game(args);
        ASSERT_GE(framesUntilReady(game, 1500, std::chrono::seconds(90)), 0);
        EXPECT_EQ(server->hits("/feed.json"), 2);
        EXPECT_EQ(server->hitsWithPrefix("/images/"), kPromoImages);
        game.send("quit");
        EXPECT_EQ(game.finish(), 0);
    }
    EXPECT_EQ(readWholeFile(data / "crosspromo.json"), sampleFeed(*server));
    server.reset();  // offline from here on

    RunnerProcess game(args);
    // How few frames it takes is the benchmark's concern; here it must come from the cache alone.
    const int frames = framesUntilReady(game, 150);
    EXPECT_GE(frames, 0) << "ready from the cache";
    const fs::path shot = dir.path() / "panel.png";
    game.send("tap PromoButton");
    game.send("frames 2");
    game.send("screenshot " + shot.string());
    const json dump = game.dump();
    EXPECT_TRUE(active(dump, "CrossPromoCanvas"));
    std::string caption;
    for (const auto& o : dump["objects"])
        if (o["path"] == "CrossPromoCanvas/Tile1/Name") caption = o.value("text", "");
    EXPECT_EQ(caption, "Counting Cats");
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
    // The panel's deep backdrop covers the level screen's sky and grass.
    for (const auto& [x, y] : {std::pair{40, 1040}, std::pair{960, 20}}) {
        const auto p = pixel(shot, x, y);
        EXPECT_LT(p[0] + p[1] + p[2], 300) << x << "," << y;
        EXPECT_GT(p[2], p[1]) << x << "," << y;
    }
}

TEST(PromoScenario, WithoutNetworkTheFirstRunStoresNothingAndOffersNoPanel) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const int closed = [] {
        HttpTestServer gone;
        return gone.port();
    }();
    const fs::path settings =
        settingsFile(dir.path(), "http://127.0.0.1:" + std::to_string(closed) + "/feed.json");
    RunnerProcess game({"--settings", settings.string(), "--data-dir", data.string()});
    EXPECT_EQ(framesUntilReady(game, 300), -1);
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
    EXPECT_FALSE(fs::exists(data / "crosspromo.json"));
    for (const auto& f : fs::directory_iterator(data)) EXPECT_NE(f.path().extension(), ".png") << f.path();
}

struct TileRun {
    const char* name;
    bool gate;
    const char* year;  // typed when the gate asks
    bool opens;
};
void PrintTo(const TileRun& r, std::ostream* os) {
    *os << r.name;
}

class PromoTiles : public ::testing::TestWithParam<TileRun> {};

// A tile opens its app's store link only once the gate lets it through.
TEST_P(PromoTiles, OpenTheirLinkOnlyThroughTheGate) {
    const TileRun& c = GetParam();
    TempDir dir;
    HttpTestServer server;
    serveSample(server);
    const fs::path trace = dir.path() / "trace.jsonl";
    RunnerProcess game({"--settings", settingsFile(dir.path(), server.url("/feed.json"), c.gate).string(),
                        "--trace", trace.string(), "--clock", kClock});
    ASSERT_GE(framesUntilReady(game, 1500, std::chrono::seconds(90)), 0);
    game.send("tap PromoButton");
    game.send("frames 2");
    game.send("tap CrossPromoCanvas/Tile3");
    game.send("frames 2");
    if (c.gate) {
        EXPECT_TRUE(active(game.dump(), "ParentArea/ParentGate/ParentGatePanel"));
        game.send(std::string("type ") + c.year);
        game.send("tap ConfirmButton");
        game.send("wait 1");
    }
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
    const auto urls = readTrace(trace, "url");
    if (c.opens) {
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0]["url"], "https://play.google.com/store/apps/details?id=com.example.alphabettrain");
    } else {
        EXPECT_TRUE(urls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Gate, PromoTiles,
                         ::testing::Values(TileRun{"GateOff", false, "", true},
                                           TileRun{"GrownUp", true, "1980", true},
                                           TileRun{"Child", true, "2021", false},
                                           TileRun{"NotAYear", true, "tile", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tl::test
