#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <filesystem>
#include <vector>

#include "engine/core/Drawable.h"
#include "engine/platform/EventPump.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TurnedCopy.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextLabel.h"

namespace tl {
namespace {

// One pixel of the renderer's output (not its logical screen), as RGB.
std::array<int, 3> outputPixel(SDL_Renderer* sdl, int x, int y) {
    Uint8 rgba[4]{};
    const SDL_Rect at{x, y, 1, 1};
    SDL_RenderReadPixels(sdl, &at, SDL_PIXELFORMAT_RGBA32, rgba, 4);
    return {rgba[0], rgba[1], rgba[2]};
}

using test::describeColor;
using test::nearColor;
using test::Picture;
using test::RenderTest;

class RenderScreenshotTest : public RenderTest, public ::testing::Test {
  protected:
    void SetUp() override { renderer = &te.renderer(); }
    Picture shoot() {
        const std::string path = (te.scratch() / "shot.png").string();
        EXPECT_TRUE(renderer->screenshot(path));
        return Picture(path);
    }
    SpriteRenderer& place(Scene& s, const char* name, const char* sprite, const Vec3& at, int order = 0) {
        SceneObject& o = s.create(name);
        o.setLocalPosition(at);
        return o.add<SpriteRenderer>(sprites().get(sprite), order);
    }
    Renderer* renderer = nullptr;
};

TEST_F(RenderScreenshotTest, SpritesAppearWhereTheyArePlacedInDrawOrder) {
    te.build([&](Scene& s) {
        place(s, "Red", "sprites/red", {-4, 2});          // 2 × 1 units
        place(s, "Over", "sprites/blue", {-3.5f, 2}, 1);  // 0.5 × 0.5, on top of Red's right part
        place(s, "Under", "sprites/red", {4, -2}, 2);
        place(s, "Hidden", "sprites/blue", {4, -2}, 1).width = 0.5f;  // drawn first, covered
    });
    te.frames(1);
    const Picture shot = shoot();
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), 1920);
    EXPECT_EQ(shot.height(), 1080);
    const SDL_Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_TRUE(nearColor(shot.atWorld({-4.5f, 2}), red));
    EXPECT_TRUE(nearColor(shot.atWorld({-3.5f, 2}), blue));
    EXPECT_TRUE(nearColor(shot.atWorld({4, -2}), red));
    // Just outside Red, and far from everything: the sky.
    EXPECT_TRUE(nearColor(shot.atWorld({-5.1f, 2}), Renderer::kSky));
    EXPECT_TRUE(nearColor(shot.atWorld({-4, 2.6f}), Renderer::kSky));
    EXPECT_TRUE(nearColor(shot.at(5, 5), Renderer::kSky));
}

TEST_F(RenderScreenshotTest, PoseMovesAndTurnsThePictureAndHiddenObjectsAreNotDrawn) {
    te.build([&](Scene& s) {
        SpriteRenderer& sr = place(s, "Red", "sprites/red", {0, 0});
        sr.pose.offset = {3, 0};
        sr.pose.angle = 90;  // now 1 wide, 2 tall, around (3, 0)
        place(s, "Gone", "sprites/blue", {-5, -3}).object().setActive(false);
        place(s, "Clear", "sprites/blue", {-6, -3}).color = {255, 255, 255, 0};
    });
    te.frames(1);
    const Picture shot = shoot();
    ASSERT_TRUE(shot.ok());
    const SDL_Color red{255, 0, 0, 255};
    EXPECT_TRUE(nearColor(shot.atWorld({0, 0}), Renderer::kSky));
    EXPECT_TRUE(nearColor(shot.atWorld({3, 0}), red));
    EXPECT_TRUE(nearColor(shot.atWorld({3, 0.8f}), red));
    EXPECT_TRUE(nearColor(shot.atWorld({3.8f, 0}), Renderer::kSky));
    EXPECT_TRUE(nearColor(shot.atWorld({-5, -3}), Renderer::kSky));
    EXPECT_TRUE(nearColor(shot.atWorld({-6, -3}), Renderer::kSky));
}

TEST_F(RenderScreenshotTest, TextAndInputFieldsDraw) {
    te.build([](Scene& s) {
        auto& label = s.create("Label").add<TextLabel>("MMMM", 120);
        label.color = {0, 0, 0, 255};
        SceneObject& field = s.create("Field");
        field.setLocalPosition({0, -3});
        field.add<InputField>().boxColor = {255, 255, 255, 255};
    });
    te.frames(1);
    const Picture shot = shoot();
    ASSERT_TRUE(shot.ok());
    const WorldRect r = *te->scenes().find("Label")->get<TextLabel>()->worldRect();
    int dark = 0;
    for (float x = r.left; x < r.right; x += 0.02f)
        if (nearColor(shot.atWorld({x, r.center().y}), {0, 0, 0, 255}, 40)) ++dark;
    EXPECT_GT(dark, 20);
    // The field's box is white where the sky would be.
    EXPECT_TRUE(nearColor(shot.atWorld({2, -3}), {255, 255, 255, 255}));
}

TEST_F(RenderScreenshotTest, APictureIsCopiedWithoutBlendingOnlyWhenEveryPixelIsOpaque) {
    // Red pictures whose one pixel (last or first) is a clear green: that pixel must show the
    // sky, as a copy without blending would paint it green.
    struct Case {
        const char* name;
        int clearX, clearY;  // -1: none
    };
    const Case cases[] = {{"last", 63, 63}, {"first", 0, 0}, {"middle", 31, 40}, {"none", -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr px = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_FillRect(px.get(), nullptr, 0xFFFF0000);
        if (c.clearX >= 0) {
            const SDL_Rect one{c.clearX, c.clearY, 1, 1};
            SDL_FillRect(px.get(), &one, 0x0000FF00);
        }
        auto sprite = std::make_shared<const Sprite>(Sprite{c.name, px, 64, 64});
        te.build([&](Scene& s) { s.create("Pic").add<SpriteRenderer>(sprite, 0); });
        te.frames(1);
        const Picture shot = shoot();
        ASSERT_TRUE(shot.ok());
        // Drawn at its own size about the centre: its pixel (x, y) is the screen's (928 + x, 508 + y).
        EXPECT_TRUE(nearColor(shot.at(928 + 10, 508 + 10), {255, 0, 0, 255}));
        if (c.clearX >= 0) {
            EXPECT_TRUE(nearColor(shot.at(928 + c.clearX, 508 + c.clearY), Renderer::kSky))
                << describeColor(shot.at(928 + c.clearX, 508 + c.clearY));
        }
    }
}

TEST_F(RenderScreenshotTest, HeadlessThereIsNoEventPumpAndNothingToRead) {
    EXPECT_TRUE(pumpEvents(*te));
    EXPECT_EQ(te->service<EventSource>(), nullptr);
}

TEST_F(RenderScreenshotTest, UnwritablePathFailsAndLogs) {
    EXPECT_FALSE(renderer->screenshot((te.scratch() / "no/such/dir/shot.png").string()));
    EXPECT_EQ(te.logLines("Screenshot"), 1);
}

TEST_F(RenderScreenshotTest, HeadlessPresentDrawsNothingAndTexturesAreKept) {
    te.build([&](Scene& s) { place(s, "Red", "sprites/red", {0, 0}); });
    te.frames(5);  // present() in headless mode makes no textures
    EXPECT_EQ(renderer->context().texturesMade(), 0);
    for (int i = 0; i < 3; ++i) renderer->render();
    EXPECT_EQ(renderer->context().texturesMade(), 1);
}

// A picture of two halves, red on the left and blue on the right, with soft top and bottom edges.
SurfacePtr halves(int w, int h) {
    SurfacePtr s = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint8* p = px + y * s->pitch + x * 4;
            const bool left = x < w / 2;
            p[0] = left ? 255 : 0;
            p[1] = 0;
            p[2] = left ? 0 : 255;
            p[3] = static_cast<Uint8>(y == 0 || y == h - 1 ? 128 : 255);
        }
    return s;
}

TEST(TurnedCopy, TurnsClockwiseOnScreenAfterStretchingAcross) {
    const SurfacePtr src = halves(40, 20);
    struct Case {
        float degrees, stretch;
        int w, h;  // the box: the turned size and a clear pixel round it
        SDL_Point red, blue;
    };
    const Case cases[] = {
        {0, 1, 42, 22, {10, 11}, {31, 11}},
        {90, 1, 22, 42, {11, 10}, {11, 31}},  // the left end goes up... clockwise, to the top
        {180, 1, 42, 22, {31, 11}, {10, 11}},
        {-90, 1, 22, 42, {11, 31}, {11, 10}},
        {0, 2, 82, 22, {20, 11}, {61, 11}},
        {90, 0.5f, 22, 22, {11, 6}, {11, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, stretched " << c.stretch);
        const SurfacePtr t = turnedCopy(src.get(), c.stretch, c.degrees);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
        EXPECT_EQ(t->w, c.w);
        EXPECT_EQ(t->h, c.h);
        const auto at = [&t](SDL_Point p) {
            Uint32 v = 0;
            SDL_memcpy(&v, static_cast<const Uint8*>(t->pixels) + p.y * t->pitch + p.x * 4, 4);
            return v;
        };
        EXPECT_EQ(at(c.red), 0xFFFF0000u);
        EXPECT_EQ(at(c.blue), 0xFF0000FFu);
        EXPECT_EQ(at({0, 0}) >> 24, 0u) << "the corner outside the turned picture is clear";
    }
}

TEST_F(RenderScreenshotTest, ATurnedPictureDrawnFromACopyTurnedAheadLooksAsTurnedByTheRenderer) {
    // The headless renderer is SDL's software one, which turns slowly: turned copies come from
    // copies turned ahead, at whole steps of 360 / kTurnSteps degrees and stretched in eighths.
    // Drawn both ways at such angles, the pictures must agree but for smoothing.
    auto sprite = std::make_shared<const Sprite>(Sprite{"halves", halves(96, 48), 216, 108});
    struct Case {
        float angle, widthScale;
    };
    constexpr float kStep = 360.0f / RenderContext::kTurnSteps;
    const Case cases[] = {{7 * kStep, 1}, {-23 * kStep, 1}, {36 * kStep, 0.375f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, width x" << c.widthScale);
        te.build([&](Scene& s) {
            auto& sr = s.create("Turned").add<SpriteRenderer>(sprite, 0);
            sr.width = 2.0f * c.widthScale;
            sr.height = 1.0f;
            sr.pose.angle = c.angle;
        });
        te.frames(1);
        renderer->context().setTurnsSlowly(false);
        const Picture byRenderer = shoot();
        renderer->context().setTurnsSlowly(true);
        const Picture turnedAhead = shoot();
        ASSERT_TRUE(byRenderer.ok() && turnedAhead.ok());
        int shown = 0, off = 0, differ = 0;
        for (int y = 540 - 150; y < 540 + 150; ++y)
            for (int x = 960 - 150; x < 960 + 150; ++x) {
                const SDL_Color a = byRenderer.at(x, y), b = turnedAhead.at(x, y);
                if (!nearColor(a, Renderer::kSky, 0)) ++shown;
                if (!nearColor(a, b, 0)) ++differ;
                if (!nearColor(a, b, 96)) ++off;
            }
        EXPECT_GT(shown, 216 * 108 * c.widthScale * 0.8) << "the picture is there";
        EXPECT_LT(off, shown / 25) << "only edge pixels may differ much";
        EXPECT_GT(differ, 0) << "drawn another way, so not to the pixel";
    }
}

// The window path under SDL's dummy video driver: events pushed as the OS would send them.
class RenderWindowTest : public RenderTest, public ::testing::Test {
  protected:
    void SetUp() override {
        // Never a real window, whatever the environment says.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        renderer = Renderer::createWindow(*te, "test");
        if (!renderer) GTEST_SKIP() << "no video driver";
        window = renderer->window();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        te.build([](Scene& s) {
            SceneObject& o = s.create("Btn");
            o.setLocalPosition({2, 1});
            // A picture by name only: the hit area needs no pixels, but a button needs a picture.
            auto& sr = o.add<SpriteRenderer>(std::make_shared<const Sprite>(Sprite{"btn", nullptr, 0, 0}));
            sr.width = 1;
            sr.height = 1;
            o.add<Button>();
            s.create("Field").setLocalPosition({-3, -2});
            s.roots().back()->add<InputField>();
        });
        te->scenes().find("Btn")->get<Button>()->onClick = [this] { ++clicks; };
    }
    void TearDown() override { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }

    void mouse(Uint32 type, const Vec3& world) {
        // Window pixels at 1280 × 720 for a point of the 1920 × 1080 reference screen.
        const SDL_FPoint p = worldToScreen(world);
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(p.x * 1280 / 1920);
        e.button.y = static_cast<int>(p.y * 720 / 1080);
        SDL_PushEvent(&e);
    }
    void finger(Uint32 type, const Vec3& world) {
        const SDL_FPoint p = worldToScreen(world);
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = SDL_GetWindowID(window);
        e.tfinger.fingerId = 3;
        e.tfinger.x = p.x / 1920;
        e.tfinger.y = p.y / 1080;
        SDL_PushEvent(&e);
    }
    bool pump() {
        const bool open = pumpEvents(*te);
        te.frames(1);
        return open;
    }

    std::shared_ptr<Renderer> renderer;
    SDL_Window* window = nullptr;
    int clicks = 0;
};

// A window taller than the picture shows bars above and below it; they continue the backmost
// picture's top and bottom colours, so the scene does not float between stripes of another colour.
TEST_F(RenderWindowTest, LetterboxBarsContinueTheBackgroundsEdges) {
    SurfacePtr sky = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(sky);
    SDL_Rect upper{0, 0, 8, 4}, lower{0, 4, 8, 4};
    SDL_FillRect(sky.get(), &upper, SDL_MapRGB(sky->format, 40, 120, 250));
    SDL_FillRect(sky.get(), &lower, SDL_MapRGB(sky->format, 60, 200, 70));
    SceneObject& back = te->scenes().create("Back");
    auto& picture = back.add<SpriteRenderer>(std::make_shared<const Sprite>(Sprite{"back", sky, 8, 8}), -100);
    picture.width = 17.78f;
    picture.height = 10.0f;

    SDL_SetWindowSize(window, 1280, 1000);
    SDL_PumpEvents();
    renderer->render();
    SDL_Renderer* sdl = SDL_GetRenderer(window);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl, &w, &h);
    ASSERT_GT(h * 16, w * 9 + 16 * 40) << "no bars above and below";
    SDL_RenderSetLogicalSize(sdl, 0, 0);
    const auto pixel = [&](int x, int y) { return outputPixel(sdl, x, y); };
    EXPECT_EQ(pixel(w / 2, 2), (std::array<int, 3>{40, 120, 250})) << "bar above";
    EXPECT_EQ(pixel(w / 2, h - 3), (std::array<int, 3>{60, 200, 70})) << "bar below";
}

// The letterbox is worked out from the drawable's size at every frame, not only when SDL hears
// of a resize: a switch to full screen may leave SDL's letterbox fitted to the old size (its size
// event missing or early), and the picture cropped. SDL's letterbox is put back as it was for
// 1280 × 720 after each change here, as if that event had been missed.
TEST_F(RenderWindowTest, TheLetterboxFollowsTheDrawableSizeEvenWhenSdlMissedTheChange) {
    // Bars continue the top and bottom rows; the picture between them is another colour.
    SurfacePtr sky = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, 8, 64, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(sky);
    const SDL_Rect topRow{0, 0, 8, 1}, middle{0, 1, 8, 62}, bottomRow{0, 63, 8, 1};
    SDL_FillRect(sky.get(), &topRow, SDL_MapRGB(sky->format, 40, 120, 250));
    SDL_FillRect(sky.get(), &middle, SDL_MapRGB(sky->format, 250, 220, 40));
    SDL_FillRect(sky.get(), &bottomRow, SDL_MapRGB(sky->format, 60, 200, 70));
    auto& picture = te->scenes().create("Back").add<SpriteRenderer>(
        std::make_shared<const Sprite>(Sprite{"back", sky, 8, 64}), -100);
    picture.width = kRefWidth / kPixelsPerUnit;
    picture.height = kRefHeight / kPixelsPerUnit;
    te.frames(1);
    SDL_Renderer* sdl = SDL_GetRenderer(window);
    float staleScale = 0;
    SDL_RenderGetScale(sdl, &staleScale, &staleScale);
    SDL_Rect staleViewport{};
    SDL_RenderGetViewport(sdl, &staleViewport);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"taller: bars above and below", [&] { SDL_SetWindowSize(window, 1000, 1000); }},
        {"wider: bars at the sides", [&] { SDL_SetWindowSize(window, 1600, 600); }},
        {"full screen with F11",
         [&] {
             SDL_Event key{};
             key.type = SDL_KEYDOWN;
             key.key.windowID = SDL_GetWindowID(window);
             key.key.keysym.sym = SDLK_F11;
             SDL_PushEvent(&key);
             pumpEvents(*te);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        SDL_RenderSetScale(sdl, staleScale, staleScale);
        SDL_RenderSetViewport(sdl, &staleViewport);
        te.frames(1);

        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        ASSERT_NE(w * 9, h * 16) << "the change must need bars";
        const float scale = std::min(static_cast<float>(w) / kRefWidth, static_cast<float>(h) / kRefHeight);
        const int pw = static_cast<int>(kRefWidth * scale), ph = static_cast<int>(kRefHeight * scale);
        const int left = (w - pw) / 2, top = (h - ph) / 2;
        SDL_RenderSetLogicalSize(sdl, 0, 0);
        const auto pixel = [&](int x, int y) { return outputPixel(sdl, x, y); };
        const std::array<int, 3> inside{250, 220, 40};
        // The picture reaches every edge of its box, and the bars begin just outside it.
        EXPECT_EQ(pixel(left + 3, h / 2), inside) << "left edge";
        EXPECT_EQ(pixel(left + pw - 4, h / 2), inside) << "right edge";
        EXPECT_EQ(pixel(w / 2, top + ph / 8), inside) << "near the top";
        EXPECT_EQ(pixel(w / 2, top + ph - ph / 8), inside) << "near the bottom";
        if (top > 2) {
            EXPECT_EQ(pixel(w / 2, top - 2), (std::array<int, 3>{40, 120, 250})) << "bar above";
        }
        if (left > 2) {
            EXPECT_NE(pixel(left - 2, h / 2), inside) << "bar at the side";
        }
        SDL_RenderSetLogicalSize(sdl, kRefWidth, kRefHeight);
    }
}

TEST_F(RenderWindowTest, MouseAndTouchBecomeWorldPointerEvents) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    ASSERT_EQ(w, 1280);
    mouse(SDL_MOUSEBUTTONDOWN, {2, 1});
    mouse(SDL_MOUSEBUTTONUP, {2, 1});
    EXPECT_TRUE(pump());
    EXPECT_EQ(clicks, 1);
    mouse(SDL_MOUSEBUTTONDOWN, {2, 1});
    mouse(SDL_MOUSEBUTTONUP, {-2, 1});
    pump();
    EXPECT_EQ(clicks, 1);
    finger(SDL_FINGERDOWN, {2.2f, 0.8f});
    finger(SDL_FINGERUP, {2.2f, 0.8f});
    pump();
    EXPECT_EQ(clicks, 2);
}

// Records the world points of the pointer over the whole screen.
class PointerLog : public ComponentOf<PointerLog>, public Drawable {
  public:
    std::vector<Vec3> points;
    int drawOrder() const override { return 1000; }
    std::optional<WorldRect> worldRect() const override {
        return WorldRect{-kHalfWidth, -kHalfHeight, kHalfWidth, kHalfHeight};
    }
    void draw(RenderContext&) override {}
    bool wantsPointer() const override { return true; }
    void onPointerDown(const PointerEvent& e) override { points.push_back(e.world); }
    void onPointerDrag(const PointerEvent& e) override { points.push_back(e.world); }
    void onPointerUp(const PointerEvent& e) override { points.push_back(e.world); }
};

// A mouse and a finger at the same spot of the window reach the same world point, whatever the
// window's shape: along the letterboxed axis too, where the bars shift the picture. The window
// point is worked out here from the letterbox alone (the 16:9 picture as large as fits, centred).
TEST_F(RenderWindowTest, MouseAndFingerLandOnTheSameWorldPointInEveryWindowShape) {
    auto& log = te->scenes().create("Log").add<PointerLog>();
    struct Shape {
        int w, h;
    };
    const Shape shapes[] = {{1280, 720}, {1024, 480}, {1024, 700}, {844, 390}, {390, 844}, {768, 1024}};
    const Vec3 spots[] = {{0, 0}, {-7.5f, 4.2f}, {6.8f, -4.4f}, {-4.5f, 2.25f}, {2.5f, -3.0f}};
    for (const Shape& shape : shapes) {
        SDL_SetWindowSize(window, shape.w, shape.h);
        pump();
        const float scale = std::min(shape.w / 1920.0f, shape.h / 1080.0f);
        const float ox = (shape.w - 1920 * scale) / 2, oy = (shape.h - 1080 * scale) / 2;
        // One window pixel, in world units: the most a whole-pixel mouse position may be off.
        const float pixel = 1.0f / (scale * kPixelsPerUnit);
        for (const Vec3& spot : spots) {
            const SDL_FPoint ref = worldToScreen(spot);
            const float wx = ox + ref.x * scale, wy = oy + ref.y * scale;
            log.points.clear();
            // (SDL converts a pushed event in place: each push gets a fresh one.)
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event m{};
                m.type = type;
                m.button.windowID = SDL_GetWindowID(window);
                m.button.button = SDL_BUTTON_LEFT;
                m.button.x = static_cast<int>(std::lround(wx));
                m.button.y = static_cast<int>(std::lround(wy));
                SDL_PushEvent(&m);
            }
            // SDL hands fingers over as fractions of the window.
            for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP}) {
                SDL_Event f{};
                f.type = type;
                f.tfinger.windowID = SDL_GetWindowID(window);
                f.tfinger.fingerId = 7;
                f.tfinger.x = wx / static_cast<float>(shape.w);
                f.tfinger.y = wy / static_cast<float>(shape.h);
                SDL_PushEvent(&f);
            }
            pump();
            ASSERT_EQ(log.points.size(), 5u) << shape.w << "x" << shape.h;
            for (size_t i = 0; i < log.points.size(); ++i) {
                const Vec3& got = log.points[i];
                EXPECT_NEAR(got.x, spot.x, 1.5f * pixel)
                    << shape.w << "x" << shape.h << (i < 2 ? " mouse" : " finger") << " at " << spot.x << ","
                    << spot.y;
                EXPECT_NEAR(got.y, spot.y, 1.5f * pixel)
                    << shape.w << "x" << shape.h << (i < 2 ? " mouse" : " finger") << " at " << spot.x << ","
                    << spot.y;
            }
        }
    }
}

TEST_F(RenderWindowTest, TheEnginesEventPumpFollowsAWindowMadeAfterIt) {
    mouse(SDL_MOUSEBUTTONDOWN, {2, 1});
    mouse(SDL_MOUSEBUTTONUP, {2, 1});
    pump();
    ASSERT_EQ(clicks, 1);
    // The first window goes; the pump the engine had reads the one it has now.
    renderer = Renderer::createWindow(*te, "again");
    ASSERT_TRUE(renderer);
    window = renderer->window();
    mouse(SDL_MOUSEBUTTONDOWN, {2, 1});
    mouse(SDL_MOUSEBUTTONUP, {2, 1});
    pump();
    EXPECT_EQ(clicks, 2);
}

TEST_F(RenderWindowTest, TypingReachesTheFocusedFieldAndQuitEndsThePump) {
    mouse(SDL_MOUSEBUTTONDOWN, {-3, -2});
    mouse(SDL_MOUSEBUTTONUP, {-3, -2});
    pump();
    auto* field = te->scenes().find("Field")->get<InputField>();
    ASSERT_TRUE(field->focused());
    EXPECT_FALSE(SDL_IsTextInputActive());
    pump();  // the pump starts text input once a field has the focus
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ok", sizeof text.text.text);
    SDL_PushEvent(&text);
    pump();
    EXPECT_EQ(field->text(), "ok");

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(pump());
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

// A window draws a frame only when what it would show changed, and nothing while hidden.
TEST_F(RenderWindowTest, DrawsOnlyFramesThatChangeAndNothingWhileHidden) {
    SceneObject* btn = te->scenes().find("Btn");
    btn->get<SpriteRenderer>()->sprite = sprites().get("sprites/red");
    te.frames(1);
    const long drawn = renderer->framesDrawn();
    EXPECT_GE(drawn, 1);
    te.frames(10);
    EXPECT_EQ(renderer->framesDrawn(), drawn) << "nothing moved";
    EXPECT_GE(renderer->framesSkipped(), 10);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"moved",
         [&] {
             btn->setLocalPosition({1, 1});
         }},
        {"scaled by an animation pose", [&] { btn->get<SpriteRenderer>()->pose.scale = 0.5f; }},
        {"tinted",
         [&] {
             btn->get<SpriteRenderer>()->color = {255, 255, 255, 128};
         }},
        {"another picture", [&] { btn->get<SpriteRenderer>()->sprite = sprites().get("sprites/blue"); }},
        {"hidden", [&] { btn->setActive(false); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const long before = renderer->framesDrawn();
        c.apply();
        te.frames(3);
        EXPECT_EQ(renderer->framesDrawn(), before + 1);
    }

    SDL_HideWindow(window);
    btn->setActive(true);
    const long hidden = renderer->framesDrawn();
    te.frames(5);
    EXPECT_EQ(renderer->framesDrawn(), hidden) << "a hidden window draws nothing";
    SDL_ShowWindow(window);
    te.frames(1);
    EXPECT_EQ(renderer->framesDrawn(), hidden + 1) << "and everything once it shows again";
}

// Draws nothing; notes how many textures the renderer holds when the frame reaches it.
class TextureCounter final : public ComponentOf<TextureCounter>, public Drawable {
  public:
    int drawOrder() const override { return -1000; }  // before any picture
    std::optional<WorldRect> worldRect() const override { return std::nullopt; }
    void draw(RenderContext& ctx) override { *seen = ctx.textureCount(); }
    std::shared_ptr<size_t> seen = std::make_shared<size_t>(99);
};

// At a scene switch the pictures only the old scene showed are let go, pixels and textures,
// before the next scene's first frame makes its own, so two scenes' pictures are never held at
// once; shown again, they come back.
TEST_F(RenderWindowTest, AnUnloadedScenesPicturesGoBeforeTheNextScenesAndComeBackWithIt) {
    auto seen = std::make_shared<size_t>(99);
    const auto backdrop = [this, seen](Scene& s, const char* picture) {
        auto& sr = s.create("Back").add<SpriteRenderer>(sprites().get(picture), -100);
        sr.width = 17.78f;
        sr.height = 10.0f;
        s.create("Counter").add<TextureCounter>().seen = seen;
    };
    te->scenes().add("Red", [&](Scene& s) { backdrop(s, "sprites/red"); });
    te->scenes().add("Blue", [&](Scene& s) { backdrop(s, "sprites/blue"); });
    SDL_Renderer* sdl = SDL_GetRenderer(window);
    const auto centre = [&] {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        return outputPixel(sdl, w / 2, h / 2);
    };
    const std::array<int, 3> redRgb{255, 0, 0}, blueRgb{0, 0, 255};

    te->scenes().load("Red");
    te.frames(1);
    std::weak_ptr<const Sprite> red = te->scenes().find("Back")->get<SpriteRenderer>()->sprite;
    ASSERT_EQ(renderer->context().textureCount(), 1u);
    EXPECT_EQ(centre(), redRgb);

    te->scenes().load("Blue");
    te.frames(1);
    EXPECT_EQ(*seen, 0u) << "the red scene's texture was still held as the blue scene was drawn";
    EXPECT_TRUE(red.expired()) << "and so was its picture";
    EXPECT_EQ(renderer->context().textureCount(), 1u);
    EXPECT_EQ(centre(), blueRgb);

    te->scenes().load("Red");
    te.frames(1);
    EXPECT_EQ(centre(), redRgb) << "the picture came back with its scene";
}

}  // namespace
}  // namespace tl
