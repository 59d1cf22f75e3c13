// The sticker book draws its earlier stickers as one painted layer (kept between visits); the
// screen must be what drawing each of them as a copy of the template shows.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/rewards/DragScript.h"
#include "app/rewards/StickerController.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/PrefStore.h"
#include "support/AppWiring.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// A few hundred placements as a child makes them: many just where the new stickers lie (a tap),
// others anywhere, and a third on one favourite corner of the page, where most of the older ones
// are hidden under newer ones.
void writeBook(PrefStore& prefs, int n) {
    uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    prefs.transaction([&] {
        prefs.setInt(StickerController::kCountKey, n);
        for (int i = 1; i <= n; ++i) {
            const Vec3 at = i % 3 == 0   ? StickerController::kChoiceSpots[next(4)]
                            : i % 3 == 1 ? Vec3{static_cast<float>(next(1700)) / 100.0f - 8.5f,
                                                static_cast<float>(next(950)) / 100.0f - 4.75f, 0}
                                         : Vec3{static_cast<float>(next(400)) / 100.0f - 5.0f,
                                                static_cast<float>(next(250)) / 100.0f + 1.0f, 0};
            prefs.setInt(StickerController::spriteKey(i), 1 + next(24));
            prefs.setFloat(StickerController::positionKey(i, 'x'), at.x);
            prefs.setFloat(StickerController::positionKey(i, 'y'), at.y);
            prefs.setFloat(StickerController::positionKey(i, 'z'), at.z);
        }
    });
}

// A visit of the real sticker scene on the data folder, its first frame run, the clock fixed so
// that every visit offers the same four.
struct Visit {
    TestEngine te;
    explicit Visit(const fs::path& data) : te({.fixedClock = true, .dataDir = data}) {
        wireApp(te);
        te.renderer();
        te->scenes().loadNow("StickerScene");
        te.frames(1);
        // The offered stickers sway larger than they lie: their larger pixels, made at the first
        // drawing, make the layer paint again with them.
        te.renderer().render();
    }
    StickerController& book() { return *StickerController::Instance(); }
    SpriteLayer& layer() { return *book().restoredLayer; }
    std::vector<Uint8> screen() {
        const fs::path file = te.scratch() / "screen.png";
        EXPECT_TRUE(te.renderer().screenshot(file.string()));
        SDL_Surface* s = IMG_Load(file.c_str());
        std::vector<Uint8> px;
        if (s) {
            const auto* p = static_cast<const Uint8*>(s->pixels);
            px.assign(p, p + static_cast<size_t>(s->pitch) * s->h);
            SDL_FreeSurface(s);
        }
        return px;
    }
    // The screen drawn the way the book drew before it had a layer: every earlier sticker a copy
    // of the template at its place, oldest first.
    std::vector<Uint8> screenDrawnOneByOne() {
        SceneObject& templ = *book().stickerPrefab;
        for (const StickerController::Restored& r : book().restored()) {
            SceneObject& copy = te->scenes().instantiate(templ);
            copy.setPosition(r.at);
            copy.setLocalScale(Vec3::one());
            copy.get<SpriteRenderer>()->sprite = book().stickerObjects[static_cast<size_t>(r.sprite)];
            copy.get<DragScript>()->draggable = false;
            copy.setActive(true);
        }
        layer().object().setActive(false);  // drawn at once: the mascot's bob stays where it was
        std::vector<Uint8> px = screen();
        layer().object().setActive(true);
        return px;
    }
};

// The largest difference of one colour channel between two screens (256 when they differ in size).
int largestDifference(const std::vector<Uint8>& a, const std::vector<Uint8>& b) {
    if (a.size() != b.size() || a.empty()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// The layer lies over what is under it through each pixel's colour and cover, kept in 8 bits: at
// the soft edges of stickers lying over each other a channel may come out a few steps off.
constexpr int kRounding = 4;

void waitForChange(const fs::path& file, fs::file_time_type before) {
    for (int i = 0; i < 500; ++i) {
        std::error_code ec;
        if (fs::exists(file) && fs::last_write_time(file, ec) != before) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class StickerBookPicture : public ::testing::TestWithParam<int> {};

// A full book, and a small one whose painting covers a little of the screen.
TEST_P(StickerBookPicture, TheLayerShowsWhatEachStickerDrawnOnItsOwnWould) {
    const int kPlacements = GetParam();
    TempDir dir;
    {
        TestEngine te({.dataDir = dir.path()});
        wireApp(te, {.scenes = false});
        writeBook(*te->service<PrefStore>(), kPlacements);
    }
    const fs::path kept = dir.path() / StickerController::kPaintedBookFile;
    std::vector<Uint8> first;
    {
        Visit v(dir.path());
        ASSERT_EQ(v.book().restored().size(), static_cast<size_t>(kPlacements));
        first = v.screen();
        EXPECT_FALSE(v.layer().fromCache());
        EXPECT_GT(v.layer().paintedLastTime(), 0u);
        EXPECT_LE(largestDifference(first, v.screenDrawnOneByOne()), kRounding);
    }
    waitForChange(kept, {});
    fs::file_time_type keptAt = fs::last_write_time(kept);
    {
        // The next visit shows the kept painting, and a sticker placed now joins it for the visit after.
        Visit v(dir.path());
        EXPECT_EQ(largestDifference(v.screen(), first), 0);
        EXPECT_TRUE(v.layer().fromCache());
        // Dragged up into the open page, where the next visit shows it.
        const Vec3 from = v.te->scenes().find("sticker2")->position();
        v.te.press(from);
        v.te.frames(1);
        v.te.move({-4.0f, 2.5f, 0});
        v.te.frames(1);
        v.te.release({-4.0f, 2.5f, 0});
        v.te.frames(1);
        v.te.renderer().render();
    }
    waitForChange(kept, keptAt);
    {
        Visit v(dir.path());
        ASSERT_EQ(v.book().restored().size(), static_cast<size_t>(kPlacements + 1));
        const std::vector<Uint8> shown = v.screen();
        EXPECT_TRUE(v.layer().fromCache()) << "the kept painting has the sticker placed last time";
        EXPECT_LE(largestDifference(shown, v.screenDrawnOneByOne()), kRounding);
    }
}

INSTANTIATE_TEST_SUITE_P(Books, StickerBookPicture, ::testing::Values(300, 2),
                         [](const auto& info) { return std::to_string(info.param) + "Placements"; });

// A new book has nothing to paint; its first sticker is kept painted for the next visit all the same.
TEST(StickerBookPictureNewBook, ItsFirstStickerIsKeptPaintedForTheNextVisit) {
    TempDir dir;
    const fs::path kept = dir.path() / StickerController::kPaintedBookFile;
    {
        Visit v(dir.path());
        EXPECT_TRUE(v.book().restored().empty());
        EXPECT_EQ(v.layer().paintedLastTime(), 0u);
        EXPECT_FALSE(fs::exists(kept)) << "nothing painted, nothing kept";
        const Vec3 from = v.te->scenes().find("sticker3")->position();
        v.te.press(from);
        v.te.frames(1);
        v.te.move({3.0f, 2.0f, 0});
        v.te.frames(1);
        v.te.release({3.0f, 2.0f, 0});
        v.te.frames(1);
        v.te.renderer().render();
    }
    waitForChange(kept, {});
    Visit v(dir.path());
    ASSERT_EQ(v.book().restored().size(), 1u);
    const std::vector<Uint8> shown = v.screen();
    EXPECT_TRUE(v.layer().fromCache());
    EXPECT_LE(largestDifference(shown, v.screenDrawnOneByOne()), kRounding);
}

}  // namespace
}  // namespace tl::test
