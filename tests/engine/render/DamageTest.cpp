// A window repaints only the part of its frame that changed. These tests check that the part it
// repaints is drawn from the calls that reach it, no more and no fewer, by comparing it with a
// full redraw pixel for pixel (SDL's dummy video driver, so its software renderer).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Drawable.h"
#include "engine/platform/EventPump.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {
namespace {

using test::Picture;
using test::RenderTest;

// The window is 1280 × 720: two output pixels for every three reference pixels.
constexpr float kOutputPerUnit = kPixelsPerUnit * 2 / 3;

// A picture of w × h world units with a pixel for each output pixel it covers, every pixel unlike
// its neighbours, so a copy sampled one pixel off shows. (Drawn at its own size, the software
// renderer copies it pixel for pixel, clipped or not; a stretched copy may land a shade off at a
// clip's edge.)
SpriteRef pattern(const std::string& name, float w, float h, Uint8 base, Uint8 alpha) {
    const int pw = static_cast<int>(std::lround(w * kOutputPerUnit));
    const int ph = static_cast<int>(std::lround(h * kOutputPerUnit));
    SurfacePtr s = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) return nullptr;
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = static_cast<Uint8>(base + x * 5);
            p[1] = static_cast<Uint8>(y * 5);
            p[2] = static_cast<Uint8>(base ^ ((x + y) * 3));
            p[3] = alpha;
        }
    return std::make_shared<const Sprite>(Sprite{name, s, static_cast<int>(std::lround(w * kPixelsPerUnit)),
                                                 static_cast<int>(std::lround(h * kPixelsPerUnit))});
}

class DamageTest : public RenderTest, public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        renderer = Renderer::createWindow(*te, "damage");
        if (!renderer) GTEST_SKIP() << "no video driver";
    }
    void TearDown() override { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }

    SpriteRenderer& place(const char* name, const Vec3& at, float w, float h, int order, Uint8 base,
                          Uint8 alpha = 255) {
        SceneObject& o = te->scenes().create(name);
        o.setLocalPosition(at);
        auto& sr = o.add<SpriteRenderer>(pattern(name, w, h, base, alpha), order);
        sr.width = w;
        sr.height = h;
        return sr;
    }
    Picture shoot(const char* name) {
        const std::string path = (te.scratch() / name).string();
        EXPECT_TRUE(renderer->screenshot(path));
        return Picture(path);
    }
    // As the window system does when it lost the window's pixels: the next frame is drawn whole.
    void expose() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        e.window.windowID = SDL_GetWindowID(renderer->window());
        SDL_PushEvent(&e);
        pumpEvents(*te);
    }
    static int differingPixels(const Picture& a, const Picture& b) {
        if (a.width() != b.width() || a.height() != b.height()) return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const SDL_Color p = a.at(x, y), q = b.at(x, y);
                n += p.r != q.r || p.g != q.g || p.b != q.b;
            }
        return n;
    }

    std::shared_ptr<Renderer> renderer;
};

TEST_F(DamageTest, AMovedPictureReplaysOnlyTheCallsThatReachItsOldAndNewPlaceAndMatchesAFullRedraw) {
    place("Back", {0, 0}, kRefWidth / kPixelsPerUnit, kRefHeight / kPixelsPerUnit, -100, 20);
    SpriteRenderer& mover = place("Mover", {0, 0}, 1.5f, 1.5f, 1, 90, 200);  // half see-through
    place("Below", {1.5f, 0}, 1.5f, 1.5f, 0, 140);                           // under its new place
    place("Above", {-0.8f, 0.5f}, 1.0f, 1.0f, 2, 60);                        // over its old place
    // Upright it stays clear of both places; turned a quarter it reaches the old one.
    place("Turned", {-1.8f, 0}, 0.2f, 2.4f, 3, 170).pose.angle = 90.0f;
    place("Far", {6, 3}, 1, 1, 0, 30);
    place("FarTurned", {-6, -3}, 1, 1, 0, 110).pose.angle = 30.0f;
    te.frames(1);
    ASSERT_EQ(renderer->context().flushedCalls(), 7u);
    EXPECT_EQ(renderer->context().playedCalls(), 7u) << "the first frame is drawn whole";
    // It went straight to the window; the frame texture is made and filled on the next one.
    expose();
    te.frames(1);
    EXPECT_EQ(renderer->context().playedCalls(), 7u);

    const long drawn = renderer->framesDrawn();
    mover.object().setLocalPosition({1, 0});
    te.frames(1);
    ASSERT_EQ(renderer->framesDrawn(), drawn + 1);
    EXPECT_EQ(renderer->context().playedCalls(), 5u)
        << "the background, the moved picture, the ones below and above it and the turned one";
    const Picture partial = shoot("partial.png");

    expose();
    te.frames(1);
    EXPECT_EQ(renderer->context().playedCalls(), 7u);
    const Picture whole = shoot("whole.png");
    ASSERT_TRUE(partial.ok() && whole.ok());
    EXPECT_EQ(differingPixels(partial, whole), 0);

    // And back again, with the turned picture now over the damage on both sides.
    mover.object().setLocalPosition({-1.2f, 0});
    te.frames(1);
    EXPECT_EQ(renderer->context().playedCalls(), 5u);
    const Picture back = shoot("back.png");
    expose();
    te.frames(1);
    EXPECT_EQ(differingPixels(back, shoot("back-whole.png")), 0);
}

TEST_F(DamageTest, APartialRepaintSendsOnlyItsPartOfTheWindowToTheScreen) {
    place("Back", {0, 0}, kRefWidth / kPixelsPerUnit, kRefHeight / kPixelsPerUnit, -100, 20);
    SpriteRenderer& mover = place("Mover", {0, 0}, 1.5f, 1.5f, 1, 90, 200);
    te.frames(1);
    EXPECT_FALSE(renderer->lastPresented()) << "the first frame goes whole";
    mover.object().setLocalPosition({1, 0});
    te.frames(1);
    const auto part = renderer->lastPresented();
    ASSERT_TRUE(part);
    // The mover's old and new place, in the window's pixels (the window's centre is (640, 360)).
    const SDL_Rect moved{static_cast<int>(640 - 0.75f * kOutputPerUnit),
                         static_cast<int>(360 - 0.75f * kOutputPerUnit),
                         static_cast<int>(2.5f * kOutputPerUnit), static_cast<int>(1.5f * kOutputPerUnit)};
    SDL_Rect both{};
    SDL_UnionRect(&*part, &moved, &both);
    EXPECT_TRUE(SDL_RectEquals(&both, &*part)) << "it holds all that changed";
    EXPECT_LT(part->w * part->h, 1280 * 720 / 20) << "and little more";
    expose();
    te.frames(1);
    EXPECT_FALSE(renderer->lastPresented()) << "a frame drawn whole goes whole";
}

TEST_F(DamageTest, APictureThatComesOrGoesReplaysOnlyWhatReachesItsPlaceAndMatchesAFullRedraw) {
    // As a burst's particles do: calls come and go in the middle of the frame's list, and those
    // before and after them stay as they were.
    place("Back", {0, 0}, kRefWidth / kPixelsPerUnit, kRefHeight / kPixelsPerUnit, -100, 20);
    place("Left", {-6, 0}, 1, 1, 0, 60);
    place("Under", {0.5f, 0}, 1.5f, 1.5f, 0, 140);
    SpriteRenderer& spark = place("Spark", {0, 0}, 1.5f, 1.5f, 1, 90, 200);
    place("Right", {6, 0}, 1, 1, 2, 170);
    spark.object().setActive(false);
    te.frames(1);
    expose();
    te.frames(1);
    ASSERT_EQ(renderer->context().flushedCalls(), 4u);
    struct Step {
        const char* what;
        bool shown;
        size_t calls, played;
    };
    const Step steps[] = {
        {"shown: the background, the one under it and itself", true, 5, 3},
        {"gone: the background and the one that was under it", false, 4, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        spark.object().setActive(s.shown);
        te.frames(1);
        EXPECT_EQ(renderer->context().flushedCalls(), s.calls);
        EXPECT_EQ(renderer->context().playedCalls(), s.played);
        const Picture partial = shoot("partial.png");
        expose();
        te.frames(1);
        const Picture whole = shoot("whole.png");
        ASSERT_TRUE(partial.ok() && whole.ok());
        EXPECT_EQ(differingPixels(partial, whole), 0);
    }
}

// A layer of the whole screen whose pixels are replaced in place, at the same texture, as a baked
// layer's are.
class Layer final : public ComponentOf<Layer>, public Drawable {
  public:
    int drawOrder() const override { return 5; }
    std::optional<WorldRect> worldRect() const override { return std::nullopt; }
    void draw(RenderContext& ctx) override {
        if (shade != drawn) {
            const auto [w, h] = ctx.outputPixels();
            std::vector<Uint32> px(static_cast<size_t>(w) * static_cast<size_t>(h), 0xff000000u | shade);
            ctx.upload(*texture, px.data(), w * 4);
            drawn = shade;
        }
        ctx.drawBaked(texture->get());
    }
    Uint32 shade = 0x204060, drawn = 0;
    // Shared, as components are copyable.
    std::shared_ptr<RenderContext::TexturePtr> texture =
        std::make_shared<RenderContext::TexturePtr>(nullptr, SDL_DestroyTexture);
};

TEST_F(DamageTest, ATextureGivenNewPixelsInPlaceIsDrawnAgain) {
    auto& layer = te->scenes().create("Layer").add<Layer>();
    te.frames(1);
    expose();
    te.frames(1);
    SDL_Texture* const first = layer.texture->get();
    layer.shade = 0x80c020;
    te.frames(1);
    ASSERT_EQ(layer.texture->get(), first) << "the same texture, new pixels";
    const Picture shot = shoot("layer.png");
    ASSERT_TRUE(shot.ok());
    const SDL_Color c = shot.at(shot.width() / 2, shot.height() / 2);
    EXPECT_EQ(c.r, 0x80);
    EXPECT_EQ(c.g, 0xc0);
    EXPECT_EQ(c.b, 0x20);
}

// The window draws 1280 × 720 of the 1920 × 1080 reference screen: two thirds of a pixel each.
TEST_F(DamageTest, ADriftOfLessThanAnOutputPixelIsNotRedrawnAndAWholePixelIs) {
    place("Back", {0, 0}, kRefWidth / kPixelsPerUnit, kRefHeight / kPixelsPerUnit, -100, 20);
    SpriteRenderer& bob = place("Bob", {0, 0}, 2, 2, 1, 90);
    te.frames(1);
    struct Step {
        const char* what;
        float referencePixels;  // the drift, all of it since the last drawn frame
        bool redrawn;
    };
    // Each edge is placed at the nearest output pixel, 1.5 reference pixels apart.
    const Step steps[] = {
        {"a tenth of a reference pixel", 0.1f, false},
        {"half of one", 0.5f, false},
        {"an output pixel and a half", 2.25f, true},
        {"a reference pixel more", 1.0f, true},
    };
    float y = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        y += s.referencePixels / kPixelsPerUnit;
        const long drawn = renderer->framesDrawn();
        bob.pose.offset = {0, y, 0};
        te.frames(1);
        EXPECT_EQ(renderer->framesDrawn(), drawn + (s.redrawn ? 1 : 0));
    }
}

// On the software renderer an opaque picture drawn upright, untinted and at the size of its pixels
// (a background) is copied straight from its pixels: no texture is made of it, and what lands on
// the window is its pixels exactly. Anything else goes through a texture as before.
TEST_F(DamageTest, AnOpaquePictureAtItsOwnSizeIsCopiedWithoutATexture) {
    place("Back", {0, 0}, kRefWidth / kPixelsPerUnit, kRefHeight / kPixelsPerUnit, -100, 20);
    place("Solid", {-6, 3}, 1, 1, 0, 60);
    place("Glass", {-3, 3}, 1, 1, 0, 90, 200);
    place("Tinted", {0, 3}, 1, 1, 0, 120).color = {255, 255, 255, 128};
    place("Turned", {3, 3}, 1, 1, 0, 150).pose.angle = 30.0f;
    SpriteRenderer& wide = place("Wide", {6, 3}, 1, 1, 0, 180);
    wide.width = 2;  // its pixels stretched to twice their width
    te.frames(1);
    EXPECT_EQ(renderer->context().textureCount(), 4u) << "the see-through, tinted, turned and stretched ones";
    const Picture shot = shoot("direct.png");
    ASSERT_TRUE(shot.ok());
    // The background's pattern, pixel for pixel, where nothing covers it.
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 700}, {640, 600}, {1279, 719}}) {
        const SDL_Color c = shot.at(x, y);
        EXPECT_EQ(c.r, static_cast<Uint8>(20 + x * 5)) << x << "," << y;
        EXPECT_EQ(c.g, static_cast<Uint8>(y * 5)) << x << "," << y;
        EXPECT_EQ(c.b, static_cast<Uint8>(20 ^ ((x + y) * 3))) << x << "," << y;
    }
    // The solid picture's top-left pixel, at (-6.5, 3.5) world units.
    const int sx = static_cast<int>(std::lround(640 + (-6.5f) * kOutputPerUnit));
    const int sy = static_cast<int>(std::lround(360 - 3.5f * kOutputPerUnit));
    const SDL_Color c = shot.at(sx, sy);
    EXPECT_TRUE(c.r == 60 && c.g == 0 && c.b == 60) << test::describeColor(c);
    // A repaint over the copied pictures matches a whole redraw.
    wide.object().setLocalPosition({5.5f, 2.5f});
    te.frames(1);
    const Picture partial = shoot("partial.png");
    expose();
    te.frames(1);
    EXPECT_EQ(differingPixels(partial, shoot("whole.png")), 0);
}

// Changes that lie apart are repainted apart (the page repaints each, not the box around them
// all); changes that meet are one part, and many scattered ones are a few at most.
TEST_F(DamageTest, ChangesThatLieApartAreSeparatePartsOfTheChangedArea) {
    place("Back", {0, 0}, kRefWidth / kPixelsPerUnit, kRefHeight / kPixelsPerUnit, -100, 20);
    SpriteRenderer& low = place("Low", {-6, -3.5f}, 1, 1, 1, 90);
    SpriteRenderer& high = place("High", {6, 3.5f}, 1, 1, 1, 140);
    SpriteRenderer& near = place("Near", {-4.9f, -3.5f}, 1, 1, 1, 60);
    std::vector<SpriteRenderer*> dots;
    for (int k = 0; k < 8; ++k)
        dots.push_back(&place(("Dot" + std::to_string(k)).c_str(),
                              {-7.5f + 2.0f * static_cast<float>(k), k % 2 ? 1.5f : -1.0f}, 0.3f, 0.3f, 1,
                              200));
    te.frames(2);
    RenderContext& c = renderer->context();
    const auto areasNow = [&] {
        c.beginFrame();
        for (const auto& [drawable, component] : te->scenes().drawables()) drawable->draw(c);
        return c.changedAreas();
    };
    const auto inside = [](const SDL_FRect& outer, const SDL_FRect& r) {
        return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w &&
               r.y + r.h <= outer.y + outer.h;
    };
    const auto screenRect = [](const SpriteRenderer& sr) {
        const WorldRect w = *sr.worldRect();
        const SDL_FPoint a = worldToScreen({w.left, w.top, 0}), b = worldToScreen({w.right, w.bottom, 0});
        return SDL_FRect{a.x, a.y, b.x - a.x, b.y - a.y};
    };

    low.pose.angle = 10.0f;
    high.pose.angle = -10.0f;
    std::vector<SDL_FRect> areas = areasNow();
    ASSERT_EQ(areas.size(), 2u) << "one at the bottom left, one at the top right";
    const SDL_FRect lowAt = screenRect(low), highAt = screenRect(high);
    const bool lowFirst = inside(areas[0], {lowAt.x + 4, lowAt.y + 4, lowAt.w - 8, lowAt.h - 8});
    const SDL_FRect& lowArea = lowFirst ? areas[0] : areas[1];
    const SDL_FRect& highArea = lowFirst ? areas[1] : areas[0];
    EXPECT_TRUE(inside(lowArea, {lowAt.x + 4, lowAt.y + 4, lowAt.w - 8, lowAt.h - 8}));
    EXPECT_TRUE(inside(highArea, {highAt.x + 4, highAt.y + 4, highAt.w - 8, highAt.h - 8}));
    EXPECT_LT(lowArea.w * lowArea.h + highArea.w * highArea.h, 0.05f * kRefWidth * kRefHeight)
        << "the two parts are small beside the box around both";
    const SDL_FRect box = *c.changedArea();
    EXPECT_TRUE(inside(box, lowArea) && inside(box, highArea));
    EXPECT_GT(box.w, 0.6f * kRefWidth);

    // A change beside another joins it.
    near.pose.angle = 10.0f;
    EXPECT_EQ(areasNow().size(), 2u) << "the low pair is one part";

    // Many scattered changes are a few parts.
    for (SpriteRenderer* d : dots) d->pose.angle = 20.0f;
    areas = areasNow();
    EXPECT_GE(areas.size(), 1u);
    EXPECT_LE(areas.size(), 4u);
}

}  // namespace
}  // namespace tl
