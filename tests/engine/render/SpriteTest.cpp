#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {
namespace {

using test::RenderTest;

// Converts each point both ways, so an error in one direction can't be hidden by the other. The
// origin is the middle of the screen, 108 pixels make one unit, and y is flipped: pixel (1068,
// 324) lies 108 right of and 216 above the centre (960, 540), which gives world (1, 2).
TEST(RenderCameraTest, ReferenceScreenMapsOntoTheWorld) {
    struct Case {
        float px, py;
        Vec3 world;
    };
    const Case cases[] = {
        {0, 0, {-kRefWidth / 2.0f / 108.0f, 5.0f}},
        {960, 540, {0, 0}},
        {1920, 1080, {kRefWidth / 2.0f / 108.0f, -5.0f}},
        {960 + 108, 540 - 216, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.px) + "," + std::to_string(c.py));
        EXPECT_TRUE(nearlyEqual(screenToWorld(c.px, c.py), c.world));
        const SDL_FPoint back = worldToScreen(c.world);
        EXPECT_NEAR(back.x, c.px, 1e-3);
        EXPECT_NEAR(back.y, c.py, 1e-3);
    }
    // Half the reference width in units: 960 / 108 = 8.8889.
    EXPECT_NEAR(kHalfWidth, 8.8889f, 1e-3);
}

class RenderSpriteRendererTest : public RenderTest, public ::testing::Test {};

// A size of 0 means "not given": it is taken from the sprite, or from the other side by the
// sprite's aspect. With width 4 and height 0, the 2:1 sprite gets height 4 / 2 = 2. Scales of the
// object and its parent are applied after that, and a negative scale must not turn the rectangle's
// width negative.
TEST_F(RenderSpriteRendererTest, WorldRectFollowsSizeAspectAndScale) {
    struct Case {
        const char* name;
        float width, height;
        Vec3 parentScale, scale;
        float expectW, expectH;
    };
    // The sprite is 216 × 108 reference pixels: 2 × 1 world units.
    const Case cases[] = {
        {"own size", 0, 0, Vec3::one(), Vec3::one(), 2, 1},
        {"width only keeps the aspect", 4, 0, Vec3::one(), Vec3::one(), 4, 2},
        {"height only keeps the aspect", 0, 3, Vec3::one(), Vec3::one(), 6, 3},
        {"both given", 1, 1, Vec3::one(), Vec3::one(), 1, 1},
        {"object scale per axis", 0, 0, Vec3::one(), {2, 0.5f, 1}, 4, 0.5f},
        {"parent scale", 1, 1, {3, 3, 1}, Vec3::one(), 3, 3},
        {"mirrored keeps a positive rect", 0, 0, Vec3::one(), {-1, 1, 1}, 2, 1},
    };
    // The surface is null on purpose: the rectangle comes from the reference size alone, so no
    // pixels are needed.
    const SpriteRef sprite = std::make_shared<const Sprite>(Sprite{"wide", nullptr, 216, 108});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        te.build([&](Scene& s) {
            SceneObject& parent = s.create("Parent");
            parent.setLocalScale(c.parentScale);
            // An offset parent makes the object's local and world positions differ, so the centre
            // check below fails if the rectangle is built from the local one.
            parent.setLocalPosition({1, -1});
            SceneObject& o = s.create("Pic", &parent);
            o.setLocalPosition({1, 2});
            o.setLocalScale(c.scale);
            auto& sr = o.add<SpriteRenderer>(sprite);
            sr.width = c.width;
            sr.height = c.height;
        });
        SceneObject& o = *te->scenes().find("Pic");
        const auto r = o.get<SpriteRenderer>()->worldRect();
        // An assertion rather than an expectation, because the lines below dereference the
        // optional.
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->width(), c.expectW, 1e-4);
        EXPECT_NEAR(r->height(), c.expectH, 1e-4);
        EXPECT_TRUE(nearlyEqual(r->center(), o.position()));
    }
}

// The pose affects drawing, while the rectangle used for hits must stay as it was. Offset, scale
// and angle are all set at once, so a leak of one of them into the rectangle would shift an edge
// or change the width.
TEST_F(RenderSpriteRendererTest, PoseDoesNotMoveTheHitArea) {
    te.build([](Scene& s) {
        s.create("Pic").add<SpriteRenderer>(std::make_shared<const Sprite>(Sprite{"x", nullptr, 108, 108}));
    });
    auto& sr = *te->scenes().find("Pic")->get<SpriteRenderer>();
    const WorldRect before = *sr.worldRect();
    sr.pose.offset = {3, 3};
    sr.pose.scale = 2;
    sr.pose.angle = 45;
    const WorldRect after = *sr.worldRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.width(), before.width());
}

// With neither a sprite nor an explicit size there is nothing to derive a rectangle from, so the
// optional is empty rather than a rectangle of zero size.
TEST_F(RenderSpriteRendererTest, NoSpriteAndNoSizeHasNoRectAndDescribesNull) {
    te.build([](Scene& s) { s.create("Pic").add<SpriteRenderer>(); });
    auto& sr = *te->scenes().find("Pic")->get<SpriteRenderer>();
    EXPECT_FALSE(sr.worldRect());
    nlohmann::json j;
    sr.describe(j);
    EXPECT_TRUE(j.at("sprite").is_null());
    sr.sprite = sprites().get("sprites/red");
    // Fills the same json object again, so the null written before has to be replaced by the
    // sprite's name.
    sr.describe(j);
    EXPECT_EQ(j.at("sprite"), "red");
}

class RenderSpriteCacheTest : public RenderTest, public ::testing::Test {
  protected:
    // Reads the middle pixel of a picture. It expects four bytes per pixel, since the row is read
    // as Uint32. The local SurfacePtr keeps the surface alive until the colour has been taken out.
    static SDL_Color centre(const SpriteRef& s) {
        const SurfacePtr pixels = s->pixels();
        SDL_Surface* surf = pixels.get();
        // The pitch is in bytes and may include padding, so the row is found on a byte pointer
        // before it is cast to whole pixels.
        const auto* row = static_cast<const Uint8*>(surf->pixels) + (surf->h / 2) * surf->pitch;
        const Uint32 px = reinterpret_cast<const Uint32*>(row)[surf->w / 2];
        SDL_Color c;
        SDL_GetRGBA(px, surf->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
};

// Density changes the number of pixels, not the size the game works with: at density 2, red stays
// 216 × 108 while its surface is 432 × 216. Blue's surface stays 54 wide at the same density. The
// second request for red must return the same pointer, which leaves the count at two decodes for
// three requests.
TEST_F(RenderSpriteCacheTest, DecodesEachPictureOnceAndNamesItByItsStem) {
    sprites().setSvgDensity(2);
    const SpriteRef red = sprites().get("sprites/red");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->name, "red");
    // Reference size from the SVG; the surface is rasterised denser.
    EXPECT_EQ(red->width, 216);
    EXPECT_EQ(red->height, 108);
    EXPECT_EQ(red->pixels()->w, 432);
    EXPECT_EQ(red->pixels()->h, 216);
    EXPECT_TRUE(test::nearColor(centre(red), {255, 0, 0, 255}));
    EXPECT_EQ(sprites().get("sprites/red"), red);

    const SpriteRef blue = sprites().get("sprites/blue");
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->width, 54);
    EXPECT_EQ(blue->pixels()->w, 54);
    EXPECT_TRUE(test::nearColor(centre(blue), {0, 0, 255, 255}));
    EXPECT_EQ(sprites().decodes(), 2);
}

// A big picture is rasterised in bands on several threads: put together, they are the picture
// SDL_image makes whole, within a step of rounding at soft edges.
TEST_F(RenderSpriteCacheTest, ABigPictureMadeInBandsIsThePictureMadeWhole) {
    // Gradients across the whole, shapes and strokes cut by the bands' edges.
    const std::string body =
        "<defs><linearGradient id=\"g\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0\" "
        "stop-color=\"#6EC3FF\"/><stop offset=\"1\" stop-color=\"#E6F7FF\"/></linearGradient>"
        "<radialGradient id=\"r\" cx=\"700\" cy=\"300\" r=\"260\" gradientUnits=\"userSpaceOnUse\"><stop "
        "offset=\"0\" stop-color=\"#FFF4B8\"/><stop offset=\"1\" stop-color=\"#FFE58A\" "
        "stop-opacity=\"0\"/></radialGradient></defs>"
        "<rect x=\"-100\" y=\"-100\" width=\"1400\" height=\"1000\" fill=\"url(#g)\"/>"
        "<circle cx=\"700\" cy=\"300\" r=\"260\" fill=\"url(#r)\"/>"
        "<ellipse cx=\"300\" cy=\"410\" rx=\"230\" ry=\"190\" fill=\"#e04040\" stroke=\"#302050\" "
        "stroke-width=\"13\"/>"
        "<path d=\"M40 760 C 300 520, 800 980, 1160 600\" fill=\"none\" stroke=\"#40a040\" "
        "stroke-width=\"31\"/>";
    // The cases differ in how the root tag states its size, since each band has to be placed
    // correctly from a width and height, from a viewBox, or from both. The moved box also has an
    // origin other than zero.
    struct Case {
        const char* name;
        std::string root;  // the <svg> tag
    };
    const Case cases[] = {
        {
            "size and box",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"800\" viewBox=\"0 0 1200 "
            "800\">",
        },
        {"size only", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"800\">"},
        {"box only, moved and scaled",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-60 -40 1320 880\">"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = c.root + body + "</svg>";
        // Each case needs its own path: under a shared one the cache could hand back the previous
        // case's picture.
        const std::string name = "sprites/big" + std::to_string(n++);
        te.writeAsset(name + ".svg", svg);
        const SpriteRef big = sprites().get(name);
        ASSERT_TRUE(big);
        const SurfacePtr made = big->pixels();
        ASSERT_TRUE(made);
        // 512 × 512 is 262,144 pixels. On a smaller picture the comparison could pass without any
        // bands having been joined.
        ASSERT_GE(made->w * made->h, 512 * 512) << "big enough to be made in bands";
        // The stream reads straight from the string's memory without copying it, so svg has to
        // outlive rw.
        SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
        // Asks for exactly the size the cache produced, so the two pictures can be compared pixel
        // by pixel.
        const SurfacePtr raw = adoptSurface(IMG_LoadSizedSVG_RW(rw, made->w, made->h));
        // The loader leaves the stream open, so it is closed here, ahead of the assertion that
        // could leave the test early.
        SDL_RWclose(rw);
        ASSERT_TRUE(raw);
        // Brings the reference to ARGB8888, because the loop below compares raw bytes and needs
        // the channels in the same order on both sides.
        const SurfacePtr whole =
            adoptSurface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        ASSERT_TRUE(whole);
        ASSERT_EQ(whole->w, made->w);
        ASSERT_EQ(whole->h, made->h);
        int worst = 0;
        long off = 0;
        for (int y = 0; y < made->h; ++y)
            for (int x = 0; x < made->w * 4; ++x) {
                // Each surface is stepped by its own pitch, as their rows may be padded
                // differently. x counts bytes, so it runs over four channels per pixel.
                const auto a = static_cast<const Uint8*>(made->pixels)[y * made->pitch + x];
                const auto b = static_cast<const Uint8*>(whole->pixels)[y * whole->pitch + x];
                const int d = std::abs(a - b);
                worst = std::max(worst, d);
                // Adds 1 for each channel that differs by more than 2, and 0 otherwise.
                off += d > 2;
            }
        EXPECT_LE(worst, 8) << "the largest difference of a channel";
        // The limit equals one row's worth of channels. At 1200 × 800 that would be 4,800 out of
        // 3,840,000, enough for soft edges but not for a seam several rows thick.
        EXPECT_LE(off, made->w * 4) << "channels more than a step of rounding apart";
    }
}

// Without worker threads (the browser) a warm is made a piece at a time by work(): nothing in the
// call itself, one piece a call when there is no time to spare, a big picture in several bands,
// and the pixels the same as the picture made whole; one asked for before its turn is made then.
TEST_F(RenderSpriteCacheTest, WithoutWorkerThreadsAWarmIsMadeAPieceAtATime) {
    const std::string big =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"800\"><rect width=\"1200\" "
        "height=\"800\" fill=\"#6EC3FF\"/><circle cx=\"600\" cy=\"400\" r=\"390\" fill=\"#e04040\" "
        "stroke=\"#302050\" stroke-width=\"13\"/></svg>";
    te.writeAsset("sprites/pieces/big.svg", big);
    SpriteCache& cache = sprites();
    cache.setWorkerThreads(false);
    EXPECT_TRUE(cache.piecewise());
    const int decodes0 = cache.decodes();
    const auto all = cache.warm({"sprites/pieces", "sprites/red", "sprites/both"});
    EXPECT_NE(all.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(cache.decodes(), decodes0) << "nothing made inside the warm";
    int calls = 0;
    while (cache.work(0)) {
        ++calls;
        EXPECT_NE(all.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        ASSERT_LT(calls, 1000);
    }
    ++calls;
    EXPECT_EQ(all.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // Three pictures read and made (one piece each for the small ones, a read and many bands for
    // the big one).
    EXPECT_GT(calls, 3 + 1 + 1200 * 800 / (96 * 1024));
    EXPECT_FALSE(cache.work(0));
    const int decodes1 = cache.decodes();

    const SpriteRef made = cache.get("sprites/pieces/big");
    ASSERT_TRUE(made);
    EXPECT_TRUE(test::nearColor(centre(made), {224, 64, 64, 255})) << test::describeColor(centre(made));
    const SurfacePtr pixels = made->pixels();
    EXPECT_EQ(cache.decodes(), decodes1) << "handed out as made";
    SDL_RWops* rw = SDL_RWFromConstMem(big.data(), static_cast<int>(big.size()));
    const SurfacePtr raw = adoptSurface(IMG_LoadSizedSVG_RW(rw, pixels->w, pixels->h));
    SDL_RWclose(rw);
    const SurfacePtr whole = adoptSurface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_TRUE(whole);
    int worst = 0;
    long off = 0;
    for (int y = 0; y < pixels->h; ++y)
        for (int x = 0; x < pixels->w * 4; ++x) {
            const int d = std::abs(static_cast<const Uint8*>(pixels->pixels)[y * pixels->pitch + x] -
                                   static_cast<const Uint8*>(whole->pixels)[y * whole->pitch + x]);
            worst = std::max(worst, d);
            off += d > 2;
        }
    // Soft edges where a band's edge cuts them round a little differently.
    EXPECT_LE(worst, 16) << "the largest difference of a channel";
    EXPECT_LE(off, pixels->w) << "channels more than a step of rounding apart";
    EXPECT_TRUE(test::nearColor(centre(cache.get("sprites/red")), {255, 0, 0, 255}));

    // A picture asked for before the pieces reached it is made when asked, and the warm is then in.
    te.writeAsset("sprites/early/a.svg", big);
    te.writeAsset("sprites/early/b.svg", big);
    const auto early = cache.warm({"sprites/early"});
    const SpriteRef b = cache.get("sprites/early/b");
    ASSERT_TRUE(b);
    EXPECT_TRUE(test::nearColor(centre(b), {224, 64, 64, 255}));
    while (cache.work(0)) {
    }
    EXPECT_EQ(early.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

// The two files differ in colour, so the centre pixel tells which one was used: green stands for
// the SVG.
TEST_F(RenderSpriteCacheTest, PrefersTheSvgOverAPngOfTheSameName) {
    const SpriteRef both = sprites().get("sprites/both");
    ASSERT_TRUE(both);
    EXPECT_TRUE(test::nearColor(centre(both), {0, 255, 0, 255})) << test::describeColor(centre(both));
}

// A failure is remembered like a success: the second request returns null again without another
// attempt or another log line. The missing file never reaches the decoder, so of the two paths one
// adds to the count.
TEST_F(RenderSpriteCacheTest, MissingOrBrokenPicturesYieldNullAndLogOnce) {
    for (const char* path : {"sprites/nope", "sprites/broken"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(sprites().get(path), nullptr);
        EXPECT_EQ(sprites().get(path), nullptr);
        EXPECT_EQ(te.logLines(path), 1);
    }
    EXPECT_EQ(sprites().decodes(), 1);  // the broken one was tried once
}

// Damaged SVGs that SDL_image parses to a picture of no size (and, at 2.6, leaks the parse of,
// which the sanitizer build catches) are refused before it sees them, once each; one cut after its
// root tag still draws what it has.
TEST_F(RenderSpriteCacheTest, DamagedSvgsYieldNullAndLogOnce) {
    struct Damaged {
        const char* name;
        const char* text;
        bool draws;
    };
    const Damaged cases[] = {
        {"cut", "<svg", false},
        {"cut in its root tag", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"4", false},
        {"no size", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", false},
        {"zero size", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\"></svg>", false},
        {"a negative height",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"-10\"><circle cx=\"5\" cy=\"5\" "
         "r=\"4\"/></svg>",
         false},
        {"an empty box", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 0 0\"></svg>", false},
        {"cut after its root tag",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"><rect width=\"40\" "
         "height=\"40\" "
         "fill=\"#f00\"/><circle cx=",
         true},
    };
    int n = 0;
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "sprites/damaged" + std::to_string(n++);
        te.writeAsset(name + ".svg", c.text);
        EXPECT_EQ(static_cast<bool>(sprites().get(name)), c.draws);
        EXPECT_EQ(static_cast<bool>(sprites().get(name)), c.draws);
        EXPECT_EQ(te.logLines(name), c.draws ? 0 : 1);
    }
}

TEST_F(RenderSpriteCacheTest, WarmDecodesAFolderOffTheMainThreadAndGetReusesIt) {
    // A folder, a single picture and a sound: only the pictures are decoded.
    sprites().warm({"sprites/set", "sprites/red", "audio/beep"}).wait();
    // Three pictures from the folder plus red; the sound adds nothing.
    EXPECT_EQ(sprites().decodes(), 4);
    for (const char* path : {"sprites/set/a", "sprites/set/b", "sprites/set/c", "sprites/red"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(sprites().get(path));
    }
    EXPECT_EQ(sprites().get("sprites/set/b")->width, 30);
    // Warming what is already decoded does nothing.
    sprites().warm({"sprites/set"}).wait();
    EXPECT_EQ(sprites().decodes(), 4);
}

// The request may arrive before, during or after the worker's own decode of the same picture. In
// each case the count must end at 3, one per picture in the folder; a request that decoded for
// itself as well would make it 4.
TEST_F(RenderSpriteCacheTest, GetDuringAWarmTakesTheWorkersResult) {
    auto done = sprites().warm({"sprites/set"});
    const SpriteRef a = sprites().get("sprites/set/a");
    done.wait();
    EXPECT_TRUE(a);
    EXPECT_EQ(sprites().get("sprites/set/a"), a);
    EXPECT_EQ(sprites().decodes(), 3);
}

TEST_F(RenderSpriteCacheTest, BackgroundSceneLoadWarmsItsPreloadBeforeTheSwap) {
    sprites();  // installs the warmer
    // Stays at -1 if the builder never runs, which can't be mistaken for a real count.
    int decodesSeenByBuilder = -1;
    (*te).scenes().add("Next",
                       [&](Scene& s) {
                           // Taken inside the builder, before it asks for its sprite, so a 3 here
                           // proves the whole preload was finished by then.
                           decodesSeenByBuilder = sprites().decodes();
                           s.create("Pic").add<SpriteRenderer>(sprites().get("sprites/set/a"));
                       },
                       {"sprites/set"});
    te->scenes().loadInBackground("Next");
    // The swap happens while frames are run, so the loop keeps running them, and the sleep gives
    // the workers time. It gives up after 1000 rounds, at least two seconds, instead of hanging.
    for (int i = 0; i < 1000 && (!te->scenes().current() || te->scenes().current()->name() != "Next"); ++i) {
        te.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(te->scenes().current());
    ASSERT_EQ(te->scenes().current()->name(), "Next");
    EXPECT_EQ(decodesSeenByBuilder, 3);
    EXPECT_EQ(sprites().decodes(), 3);
    EXPECT_TRUE(te->scenes().find("Pic")->get<SpriteRenderer>()->sprite);
}

// Text, colour and size together identify a glyph: the same three return the same pointer, while
// another colour gives a different sprite and half the size a lower one.
TEST_F(RenderSpriteCacheTest, GlyphsAreNamedByTheirTextAndCachedPerColourAndSize) {
    const SpriteRef a = sprites().glyph("A", {255, 0, 0, 255}, 120);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "A");
    EXPECT_GT(a->height, 100);
    EXPECT_GT(a->width, 20);
    EXPECT_EQ(sprites().glyph("A", {255, 0, 0, 255}, 120), a);
    EXPECT_NE(sprites().glyph("A", {0, 0, 255, 255}, 120), a);
    EXPECT_LT(sprites().glyph("A", {255, 0, 0, 255}, 60)->height, a->height);
    // Some pixel of the letter is opaque red.
    bool red = false;
    SDL_Surface* s = a->surface.get();
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any byte order of the machine,
    // so p[0] to p[3] can be read directly.
    SurfacePtr rgba = adoptSurface(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
    const auto* px = static_cast<const Uint8*>(rgba->pixels);
    for (int y = 0; y < rgba->h && !red; ++y)
        for (int x = 0; x < rgba->w && !red; ++x) {
            const Uint8* p = px + y * rgba->pitch + x * 4;
            // The margins leave room for rounding, while the high alpha skips the soft edge pixels
            // of the letter.
            red = p[0] > 240 && p[1] < 16 && p[2] < 16 && p[3] > 240;
        }
    EXPECT_TRUE(red);
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

// Rasterised SVGs are kept in the data directory by content and size: a second run on the same
// device reads the pixels back instead of rasterising, a file that does not read back is
// ignored, and another size is a different entry.
TEST(RenderPixelCacheTest, ASecondRunReadsTheRasterisedPixelsBack) {
    test::RenderTest first;  // its assets and a data directory that each run opens again
    const std::filesystem::path data = first.te.scratch() / "data";
    // Each call starts a new engine with an empty memory cache and ends it on return, so the data
    // directory is all that passes from one run to the next. The result is the number of pictures
    // that run had to make. Checks inside are expectations because a fatal assertion can't be used
    // in a lambda that returns a value.
    auto run = [&](float density) {
        test::TestEngine engine({.dataDir = data, .assets = first.te.assetsDir()});
        SpriteCache& cache = SpriteCache::install(*engine);
        cache.setSvgDensity(density);
        const SpriteRef red = cache.get("sprites/red");
        const SurfacePtr pixels = red ? red->pixels() : nullptr;
        EXPECT_TRUE(red && red->width == 216 && pixels && pixels->w == static_cast<int>(216 * density));
        const auto* px = pixels ? static_cast<const Uint32*>(pixels->pixels) : nullptr;
        SDL_Color c{};
        // Pixel 5 of row 2, for example index 216 * 2 + 5 = 437 at density 1. This relies on rows
        // without padding. Without pixels, c stays zero and the colour check fails instead of
        // crashing.
        if (px) SDL_GetRGBA(px[pixels->w * 2 + 5], pixels->format, &c.r, &c.g, &c.b, &c.a);
        EXPECT_TRUE(test::nearColor(c, {255, 0, 0, 255})) << test::describeColor(c);
        return cache.decodes();
    };
    EXPECT_EQ(run(1.0f), 1) << "the first run rasterises";
    EXPECT_EQ(run(1.0f), 0) << "the second reads the pixels back";
    EXPECT_EQ(run(0.5f), 1) << "another size is rasterised once";
    EXPECT_EQ(run(0.5f), 0);
    // Cuts each stored file to half its length, as an interrupted write might leave it. Entries of
    // both sizes are hit.
    for (const auto& f : std::filesystem::recursive_directory_iterator(data))
        if (f.is_regular_file() && f.path().extension() == ".px")
            std::filesystem::resize_file(f.path(), std::filesystem::file_size(f.path()) / 2);
    EXPECT_EQ(run(1.0f), 1) << "a torn file is rasterised again";
}

// A warm makes every picture into the disk cache, and reads those a scene shows first into
// memory too: their first drawing reads no file.
TEST(RenderPixelCacheTest, PicturesShownFirstAreReadIntoMemoryByTheWarm) {
    test::RenderTest assets;
    // Declared after the fixture whose directories it uses, so it is destroyed before them.
    test::TestEngine engine({.dataDir = assets.te.scratch() / "data", .assets = assets.te.assetsDir()});
    SpriteCache& cache = SpriteCache::install(*engine);
    // Has to come before the warm, which decides by this list whose pixels to keep in memory.
    cache.showFirst({"sprites/red"});
    cache.warm({"sprites/red", "sprites/set/a"}).wait();
    const int made = cache.decodes();
    EXPECT_EQ(made, 2);
    // With the stored files gone, pixels can come from memory or from being made again, and the
    // count tells which.
    std::filesystem::remove_all(assets.te.scratch() / "data" / "cache" / "pictures");
    const SpriteRef red = cache.get("sprites/red"), a = cache.get("sprites/set/a");
    ASSERT_TRUE(red && a);
    EXPECT_TRUE(red->pixels());
    EXPECT_EQ(cache.decodes(), made) << "red's pixels were read into memory by the warm";
    EXPECT_TRUE(a->pixels());
    EXPECT_EQ(cache.decodes(), made + 1) << "a's were on the disk only (and gone from there), so made again";
}

// With pictures shown first (the first scene, while the window opens), the others are handed out
// with their sizes before their pixels are made; they still reach the disk cache, and a picture
// handed out early reads them from there instead of making its own.
TEST(RenderPixelCacheTest, TheFirstScenesOtherPicturesReachTheDiskAfterBeingHandedOut) {
    test::RenderTest assets;
    const std::filesystem::path pictures = assets.te.scratch() / "data" / "cache" / "pictures";
    test::TestEngine engine({.dataDir = assets.te.scratch() / "data", .assets = assets.te.assetsDir()});
    SpriteCache& cache = SpriteCache::install(*engine);
    cache.showFirst({"sprites/red"});
    const auto all = cache.warm({"sprites/red", "sprites/set/a"});
    const SpriteRef a = cache.get("sprites/set/a");  // the builder's, at once
    ASSERT_TRUE(a);
    EXPECT_GT(a->width, 0);
    // Until this returns, the worker may still be making or storing pictures, so neither the count
    // nor the directory is settled.
    all.wait();
    EXPECT_EQ(cache.decodes(), 2) << "each made once";
    int stored = 0;
    for (const auto& f : std::filesystem::directory_iterator(pictures))
        stored += f.path().extension() == ".px";
    EXPECT_EQ(stored, 2);
    const SurfacePtr px = a->pixels();
    ASSERT_TRUE(px);
    EXPECT_EQ(px->w, a->width);
    EXPECT_EQ(cache.decodes(), 2) << "a's pixels were read back from the disk, not made again";
}

// At the start of a window the pictures shown first start before the scene is built, and the
// others wait for the first frame to be on the screen: made once each, in that order.
TEST(RenderPixelCacheTest, TheOtherPicturesWaitForTheFirstFrame) {
    test::RenderTest assets;
    test::TestEngine engine({.dataDir = assets.te.scratch() / "data", .assets = assets.te.assetsDir()});
    SpriteCache& cache = SpriteCache::install(*engine);
    // The hold is set before any work is started; otherwise the later picture could be made before
    // the first frame.
    cache.holdLaterUntilShown();
    cache.showFirst({"sprites/red"});
    cache.startShownFirst();
    const auto all = cache.warm({"sprites/red", "sprites/set/a"});  // the scene's own warm
    const SpriteRef red = cache.get("sprites/red");
    const SpriteRef a = cache.get("sprites/set/a");
    ASSERT_TRUE(red && a);
    EXPECT_GT(a->width, 0) << "handed out with its size";
    // Held: however long the first frame takes, a is not made before it.
    EXPECT_EQ(all.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // The scene's warm lists red again, but startShownFirst has already taken care of it, so the
    // count is 1 and not 2.
    EXPECT_EQ(cache.decodes(), 1) << "red alone";
    // Reports the first frame as shown, which releases the held pictures.
    cache.shown();
    // Returns as soon as the work is done; the 20 seconds are just a bound for slow machines.
    ASSERT_EQ(all.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(cache.decodes(), 2) << "red was not made again by the scene's warm";
    const SurfacePtr px = a->pixels();
    ASSERT_TRUE(px);
    EXPECT_EQ(cache.decodes(), 2) << "a's pixels were read back from the disk";
}

// A picture only the cache still holds is let go when a new one is asked for.
TEST(RenderPixelCacheTest, PicturesNobodyHoldsAreReleased) {
    test::RenderTest rt;
    // A weak pointer watches red without keeping it: the temporary returned by get dies at the end
    // of this line, which leaves the cache as the holder.
    std::weak_ptr<const Sprite> red = rt.sprites().get("sprites/red");
    EXPECT_FALSE(red.expired()) << "the cache holds it";
    // Asking for a new picture is what triggers the release, so red is expected to be gone right
    // after this. Blue is held by this variable and has to survive the next request.
    const SpriteRef blue = rt.sprites().get("sprites/blue");
    EXPECT_TRUE(red.expired()) << "nobody drew red any more";
    EXPECT_EQ(rt.sprites().get("sprites/blue"), blue) << "a held picture stays";
}

}  // namespace
}  // namespace tl
