#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteRenderer.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

// SVGs are rasterised for the size they are drawn at: the pixels follow the largest size a
// picture is drawn at, are kept in the data directory by content and size, and a headless run
// makes none until something draws.

namespace tl {
namespace {

namespace fs = std::filesystem;

// 200 × 100 reference pixels: the left half red, the right half blue, so a blurred edge shows.
const char* kHalves =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
    "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ff0000\"/>"
    "<rect x=\"100\" y=\"0\" width=\"100\" height=\"100\" fill=\"#0000ff\"/></svg>";

SDL_Color pixelAt(const SDL_Surface& s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
    Uint32 px = 0;
    std::memcpy(&px, row + x * 4, 4);
    SDL_Color c{};
    SDL_GetRGBA(px, s.format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// A run of the game on a data directory that outlives it, its cache folder inside it: its own
// engine and picture cache.
class PictureRun {
  public:
    PictureRun(const fs::path& assets, const fs::path& data, bool onDemand) {
        EngineOptions o;
        o.echoLog = false;
        o.dataDir = data;
        o.cacheDir = data / "cache";
        o.assets = assets;
        engine_ = std::make_unique<Engine>(o);
        cache_ = &SpriteCache::install(*engine_);
        cache_->setPixelsOnDemand(onDemand);
    }
    SpriteCache& cache() { return *cache_; }
    Engine& engine() { return *engine_; }

  private:
    std::unique_ptr<Engine> engine_;
    SpriteCache* cache_ = nullptr;
};

class PictureSizeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(assets.path() / "sprites");
        std::ofstream(assets.path() / "sprites/halves.svg") << kHalves;
    }
    std::vector<fs::path> pixelFiles() const {
        std::vector<fs::path> out;
        for (const auto& f : fs::recursive_directory_iterator(data.path()))
            if (f.is_regular_file() && f.path().extension() == ".px") out.push_back(f.path());
        return out;
    }
    test::TempDir assets;
    test::TempDir data;
};

TEST_F(PictureSizeTest, PixelsFollowTheLargestSizeAskedAndOnDemandMakesNoneUntilAsked) {
    PictureRun run(assets.path(), data.path(), true);
    const SpriteRef pic = run.cache().get("sprites/halves");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width, 200);
    EXPECT_EQ(pic->height, 100);
    EXPECT_EQ(run.cache().decodes(), 0) << "the size comes from the document alone";
    EXPECT_TRUE(pixelFiles().empty());

    struct Step {
        int askW, askH;  // output pixels asked for
        int gotW, gotH;  // pixels the picture then has
        int decodes;     // rasterisations so far
    };
    const Step steps[] = {
        {100, 50, 100, 50, 1},      // half size
        {100, 50, 100, 50, 1},      // the same again: kept
        {104, 52, 100, 50, 1},      // a little larger (a bobbing pose): kept
        {400, 200, 400, 200, 2},    // twice the size: made again, at that size
        {100, 50, 400, 200, 2},     // smaller again: stays sharp at the larger
        {0, 0, 400, 200, 2},        // no size: what there is
        {9000, 9000, 400, 200, 2},  // far larger: capped (twice its own size) ...
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.askW) + "x" + std::to_string(s.askH));
        const SurfacePtr px = pic->pixels(s.askW, s.askH);
        ASSERT_TRUE(px);
        if (s.askW == 9000) {
            EXPECT_EQ(px->w, 400) << "twice its own size at most";
            continue;
        }
        EXPECT_EQ(px->w, s.gotW);
        EXPECT_EQ(px->h, s.gotH);
        EXPECT_EQ(run.cache().decodes(), s.decodes);
        EXPECT_TRUE(test::nearColor(pixelAt(*px, px->w / 4, px->h / 2), {255, 0, 0, 255}));
        EXPECT_TRUE(test::nearColor(pixelAt(*px, px->w * 3 / 4, px->h / 2), {0, 0, 255, 255}));
    }
}

TEST_F(PictureSizeTest, TheDiskCacheIsKeyedBySizeAndADamagedFileIsMadeAgain) {
    // Rasterisations over one run per width, each asking for its width from nothing.
    auto decodesFor = [&](std::initializer_list<int> widths) {
        int total = 0;
        for (const int w : widths) {
            PictureRun run(assets.path(), data.path(), true);
            const SpriteRef pic = run.cache().get("sprites/halves");
            const SurfacePtr px = pic ? pic->pixels(w, w / 2) : nullptr;
            EXPECT_TRUE(px && px->w == w) << w;
            if (px) {
                EXPECT_TRUE(test::nearColor(pixelAt(*px, 2, px->h / 2), {255, 0, 0, 255})) << w;
            }
            total += run.cache().decodes();
        }
        return total;
    };
    EXPECT_EQ(decodesFor({100}), 1) << "a first run rasterises";
    EXPECT_EQ(decodesFor({100}), 0) << "the next reads the pixels back";
    EXPECT_EQ(decodesFor({100, 300}), 1) << "another size is another entry";
    EXPECT_EQ(decodesFor({300, 100}), 0);
    ASSERT_EQ(pixelFiles().size(), 2u);

    // One pixel changed in each file, its length kept: the checksum finds it.
    for (const fs::path& f : pixelFiles()) {
        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(static_cast<std::streamoff>(fs::file_size(f) / 2));
        io.put('\x5a');
    }
    EXPECT_EQ(decodesFor({100, 300}), 2) << "damaged files are rasterised again";
    EXPECT_EQ(decodesFor({100, 300}), 0) << "and written back whole";

    // A changed document is a different entry, even at the same size.
    std::string edited = kHalves;
    edited.replace(edited.find("#0000ff"), 7, "#00ff00");
    std::ofstream(assets.path() / "sprites/halves.svg") << edited;
    EXPECT_EQ(decodesFor({100}), 1);
}

TEST_F(PictureSizeTest, AheadWithADiskCachePixelsAreReadIntoMemoryOnlyWhenFirstDrawn) {
    // A scene warms every picture it may show; those kept on disk are read when drawn, so a
    // file damaged in between is found then and the picture made again.
    struct Visit {
        bool damageBeforeDrawing;
        int decodesAfterGet, decodesAfterDraw;
        bool readAhead = false;  // read off the main thread before the draw (a scene's first frame)
    };
    const Visit visits[] = {
        {false, 1, 1},        // a first run rasterises ahead and stores the pixels
        {true, 0, 1},         // the next finds them stored; damaged before the draw, they are made again
        {false, 0, 0},        // written back whole
        {false, 0, 0, true},  // read ahead: the same pixels
        {true, 0, 1, true},   // read ahead and damaged: made again all the same
    };
    for (const Visit& v : visits) {
        SCOPED_TRACE(std::to_string(&v - visits));
        PictureRun run(assets.path(), data.path(), false);
        run.cache().setSvgDensity(0.5f);
        const SpriteRef pic = run.cache().get("sprites/halves");
        ASSERT_TRUE(pic);
        EXPECT_EQ(run.cache().decodes(), v.decodesAfterGet);
        ASSERT_EQ(pixelFiles().size(), 1u);
        if (v.damageBeforeDrawing) {
            const fs::path f = pixelFiles().front();
            std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
            io.seekp(static_cast<std::streamoff>(fs::file_size(f) / 2));
            io.put('\x5a');
        }
        if (v.readAhead) pic->readAhead();
        const SurfacePtr px = pic->pixels(100, 50);
        ASSERT_TRUE(px);
        EXPECT_EQ(px->w, 100);
        EXPECT_TRUE(test::nearColor(pixelAt(*px, px->w / 4, px->h / 2), {255, 0, 0, 255}));
        EXPECT_TRUE(test::nearColor(pixelAt(*px, px->w * 3 / 4, px->h / 2), {0, 0, 255, 255}));
        EXPECT_EQ(run.cache().decodes(), v.decodesAfterDraw);
    }
}

TEST_F(PictureSizeTest, AheadALargerSizeIsMadeOffTheMainThreadAndTakenWhenReady) {
    PictureRun run(assets.path(), data.path(), false);
    run.cache().setSvgDensity(0.5f);
    const SpriteRef pic = run.cache().get("sprites/halves");
    ASSERT_TRUE(pic);
    EXPECT_EQ(run.cache().decodes(), 1) << "made ahead at the default size";
    EXPECT_EQ(pic->pixels()->w, 100);
    // Asked larger: drawn as it is until the larger pixels are ready.
    EXPECT_EQ(pic->pixels(400, 200)->w, 100);
    int w = 0;
    for (int i = 0; i < 500 && w != 400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        w = pic->pixels(400, 200)->w;
    }
    EXPECT_EQ(w, 400);
    EXPECT_EQ(run.cache().decodes(), 2);
}

TEST_F(PictureSizeTest, AheadAGrowingPictureIsMadeAgainOnlyTwiceAndALargerWindowGetsItsOwnSize) {
    PictureRun run(assets.path(), data.path(), false);
    run.cache().setSvgDensity(0.5f);
    const SpriteRef pic = run.cache().get("sprites/halves");
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->pixels()->w, 100);
    // Asks until the pixels made for that width are in (each larger size comes off the main thread).
    const auto drawAt = [&pic](int w) {
        int got = 0;
        for (int i = 0; i < 500; ++i) {
            got = pic->pixels(w, w / 2)->w;
            if (got * 11 >= w * 10) break;  // within what is kept without making again
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got;
    };
    // Growing to twice its size, a few pixels a frame, as a tween scales it.
    for (int w = 100; w <= 200; w += 4) EXPECT_GE(drawAt(w) * 11, w * 10) << w;
    EXPECT_LE(run.cache().decodes(), 3) << "made ahead, then at most twice while it grew";
    EXPECT_GE(pic->pixels()->w, 200);

    // A window twice as large asks every picture at its usual size there: no more than that.
    test::TempDir otherData;
    PictureRun bigger(assets.path(), otherData.path(), false);
    bigger.cache().setSvgDensity(0.5f);
    const SpriteRef fresh = bigger.cache().get("sprites/halves");
    ASSERT_EQ(fresh->pixels()->w, 100);
    bigger.cache().setSvgDensity(1.0f);
    int w = 0;
    for (int i = 0; i < 500 && w != 200; ++i) {
        w = fresh->pixels(200, 100)->w;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(w, 200) << "its size in the larger window, not grown ahead";
}

TEST_F(PictureSizeTest, AheadPicturesAreMadeForTheSizeEarlierRunsDrewThemAt) {
    // The width a run's picture is made with ahead, after it asks to draw at askW (0: not drawn).
    auto madeWidth = [&](float density, int askW) {
        PictureRun run(assets.path(), data.path(), false);
        run.cache().setSvgDensity(density);
        const SpriteRef pic = run.cache().get("sprites/halves");
        const int w = pic && pic->pixels() ? pic->pixels()->w : -1;
        if (pic && askW > 0) pic->pixels(askW, askW / 2);
        return w;
    };
    EXPECT_EQ(madeWidth(1.0f, 100), 200) << "nothing known yet: its own size";
    EXPECT_EQ(madeWidth(1.0f, 0), 100) << "made for the size the last run drew it at";
    EXPECT_EQ(madeWidth(0.5f, 0), 50) << "the same drawing in a smaller window";
    EXPECT_EQ(madeWidth(0.5f, 100), 50) << "a run that does not draw it leaves the size known";
    EXPECT_EQ(madeWidth(0.5f, 0), 100) << "drawn larger in the last run";

    // The file is outside input: a wrong header or bad lines are no size, a huge one is capped.
    const fs::path file = data.path() / "cache" / "pictures" / "drawn-sizes";
    std::string text;
    {
        std::ifstream in(file);
        std::getline(in, text);
        std::string line;
        std::getline(in, line);
        text = line.substr(0, 16);  // the picture's content hash
    }
    ASSERT_EQ(text.size(), 16u);
    struct Case {
        const char* name;
        std::string contents;
        int width;  // made ahead at density 1
    };
    const Case cases[] = {
        {"wrong header", "tapalong drawn sizes 0\n" + text + " 0.25\n", 200},
        {"bad lines skipped",
         "tapalong drawn sizes 1\nzz\n" + text + " 0.25 x\n" + text + " -1\n" + text + " 0.25\n", 50},
        {"huge is capped", "tapalong drawn sizes 1\n" + text + " 1e30\n", 400},
        {"not a number", "tapalong drawn sizes 1\n" + text + " nan\n", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::trunc) << c.contents;
        EXPECT_EQ(madeWidth(1.0f, 0), c.width);
    }
}

TEST_F(PictureSizeTest, AHeadlessRunDrawsEachPictureSharpAtItsLargestDrawnSize) {
    PictureRun run(assets.path(), data.path(), false);
    auto renderer = Renderer::createHeadless(run.engine());
    ASSERT_TRUE(renderer);
    SpriteRenderer* small = nullptr;
    SpriteRenderer* big = nullptr;
    run.engine().scenes().add("S", [&](Scene& s) {
        SceneObject& a = s.create("Small");
        a.setPosition({-6, 0});
        small = &a.add<SpriteRenderer>(run.cache().get("sprites/halves"));
        small->width = 1;  // 108 reference pixels wide
        SceneObject& b = s.create("Big");
        b.setPosition({2, 0});
        big = &b.add<SpriteRenderer>(run.cache().get("sprites/halves"));
        big->width = 8;  // 864 wide: more than four times its own size
    });
    run.engine().scenes().loadNow("S");
    const SpriteRef pic = small->sprite;
    ASSERT_EQ(pic, big->sprite);
    EXPECT_EQ(run.cache().decodes(), 0) << "headless, nothing is made before it is drawn";

    const fs::path shot = data.path() / "shot.png";
    ASSERT_TRUE(renderer->screenshot(shot.string()));
    EXPECT_EQ(pic->pixels()->w, 400) << "the larger drawing decides (capped at twice its size)";
    EXPECT_EQ(run.cache().decodes(), 2) << "drawn small first, then made again for the big one";

    // Big is centred on x = 2 (screen x 1176), its halves meet there: without blur the colours
    // are pure a few pixels either side of the edge.
    test::Picture p(shot.string());
    ASSERT_TRUE(p.ok());
    const int edge = 960 + 2 * 108, y = 540;
    EXPECT_TRUE(test::nearColor(p.at(edge - 4, y), {255, 0, 0, 255}))
        << test::describeColor(p.at(edge - 4, y));
    EXPECT_TRUE(test::nearColor(p.at(edge + 4, y), {0, 0, 255, 255}))
        << test::describeColor(p.at(edge + 4, y));
    // The small one is whole too.
    EXPECT_TRUE(test::nearColor(p.at(960 - 6 * 108 - 20, y), {255, 0, 0, 255}));
    EXPECT_TRUE(test::nearColor(p.at(960 - 6 * 108 + 20, y), {0, 0, 255, 255}));

    // Drawn absurdly large: the ask is capped, nothing more is made.
    small->width = 1e30f;
    renderer->render();
    EXPECT_EQ(pic->pixels()->w, 400);
    EXPECT_EQ(run.cache().decodes(), 2);
}

TEST_F(PictureSizeTest, APictureThatCannotBeMadeOnDemandIsLoggedOnceAndDrawsNothing) {
    // A PNG header that promises a small picture, and no picture after it.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
    png += std::string(64, '\x33');
    std::ofstream(assets.path() / "sprites/torn.png", std::ios::binary) << png;
    PictureRun run(assets.path(), data.path(), true);
    const SpriteRef torn = run.cache().get("sprites/torn");
    ASSERT_TRUE(torn) << "the header alone is read";
    EXPECT_EQ(torn->width, 16);
    EXPECT_FALSE(torn->pixels(16, 16));
    EXPECT_FALSE(torn->pixels(16, 16));
    EXPECT_EQ(run.cache().decodes(), 1) << "tried once";
    int lines = 0;
    for (const std::string& l : run.engine().log().lines())
        if (l.find("Cannot decode sprite \"sprites/torn\"") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

// In a window, pictures are made for the window's pixels, and follow its size when it changes.
TEST(PictureWindowTest, PicturesFollowTheWindowsSize) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // never a real window
    test::TestEngine te({.scratchAssets = true});
    te.writeAsset("sprites/halves.svg", kHalves);
    auto renderer = Renderer::createWindow(*te, "test");
    if (!renderer) GTEST_SKIP() << "no video driver";
    SpriteRenderer* big = nullptr;
    te.build([&](Scene& s) {
        big = &s.create("Big").add<SpriteRenderer>(SpriteCache::install(*te).get("sprites/halves"));
        big->width = 4;  // 432 reference pixels wide
    });
    const SpriteRef pic = big->sprite;
    ASSERT_TRUE(pic);
    EXPECT_NEAR(SpriteCache::install(*te).svgDensity(), 1280.0f / 1920.0f, 1e-3);
    // The width the picture's pixels reach within a second of frames.
    auto settledWidth = [&](int expected) {
        int w = 0;
        for (int i = 0; i < 300 && w != expected; ++i) {
            te.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            w = pic->pixels()->w;
        }
        return w;
    };
    // 432 reference pixels are 288 window pixels at 1280 × 720 (rounded up to the scale step).
    EXPECT_EQ(settledWidth(294), 294);
    SDL_SetWindowSize(renderer->window(), 1920, 1080);
    SDL_PumpEvents();
    EXPECT_EQ(settledWidth(400), 400) << "full size: 432 wide, twice its own size at most";
    EXPECT_NEAR(SpriteCache::install(*te).svgDensity(), 1.0f, 1e-3);
    renderer.reset();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

TEST_F(PictureSizeTest, TheDiskCacheKeepsWithinItsBudgetDroppingWhatWasLeastRecentlyUsed) {
    auto make = [&](int width, uintmax_t budget) {
        PictureRun run(assets.path(), data.path(), true);
        run.cache().setDiskBudget(budget);
        const SpriteRef pic = run.cache().get("sprites/halves");
        EXPECT_TRUE(pic && pic->pixels(width, width / 2)) << width;
        return run.cache().decodes();
    };
    // Five sizes, 20,000 to 80,000 bytes of pixels each: 238,100 in all.
    for (const int w : {100, 125, 150, 175, 200}) {
        EXPECT_EQ(make(w, SpriteCache::kDiskBudget), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // distinct times of use
    }
    ASSERT_EQ(pixelFiles().size(), 5u);
    // Within a budget of 150,000: the oldest go until 112,500 is left, and the first size, read
    // back just now, is no longer the oldest.
    EXPECT_EQ(make(100, 150000), 0) << "read back";
    std::vector<int> kept;
    for (const fs::path& f : pixelFiles()) {
        const std::string name = f.filename().string();
        kept.push_back(std::stoi(name.substr(name.find('-') + 1)));
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<int>{100, 200}));
    EXPECT_EQ(make(200, 150000), 0) << "what was kept reads back";
    EXPECT_EQ(make(125, 150000), 1) << "what went is made again";
}

}  // namespace
}  // namespace tl
