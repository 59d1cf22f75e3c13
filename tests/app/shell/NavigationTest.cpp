/*
 * Runs the wired app through its real scenes with taps and bus messages, then reads the engine's
 * trace to see what followed. A test takes a mark in the trace, acts, and steps frames until the
 * wanted scene reports that it is loaded. After that it compares the music volume, the kept level
 * number and the messages published since the mark.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/BoardScene.h"
#include "app/shell/AudioManager.h"
#include "app/shell/MainAppManager.h"
#include "app/shell/MusicManager.h"
#include "app/shell/UIButtonScenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteCache.h"
#include "support/AppWiring.h"

namespace tl::test {
namespace {

// The real scenes, starting on the level screen.
class Navigation : public ::testing::Test {
  protected:
    void SetUp() override {
        // The frame after loadNow lets the level screen take a step before a test looks up or taps
        // its buttons.
        wireApp(te, {.coarsePictures = true});
        te->scenes().loadNow("LevelScreen");
        te.frames(1);
    }
    size_t mark() const { return te.mark(); }
    // Background loads swap once their pictures are decoded on another thread: step until the
    // scene is in, within a generous bound.
    bool untilLoaded(const std::string& scene, size_t from) {
        // At most 5000 frames, each followed by a 1 ms sleep, so a load that never ends gives
        // false after some seconds instead of hanging. The sleep gives the decoding thread real
        // time. The trace is checked before stepping, so a scene loaded since the mark costs no
        // frame.
        for (int i = 0; i < 5000; ++i) {
            for (const auto& e : te.eventsSince(from, "scene"))
                if (e["name"] == scene && e["phase"] == "loaded") return true;
            te.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    float musicVolume() { return te->scenes().find("MusicManager")->get<AudioSource>()->volume; }
    int objectsNamed(const std::string& name) {
        int n = 0;
        te->scenes().forEachObject([&](SceneObject& o) {
            // An object marked for destruction may still be visited, so it is left out of the
            // count.
            if (o.name() == name && !o.markedForDestroy()) ++n;
        });
        return n;
    }

    TestEngine te;
};

TEST_F(Navigation, LevelButtonPopsThenOpensTheGameOnItsLevel) {
    size_t before = mark();
    te.tap(*te->scenes().find("LevelButton7"));
    const auto& all = te->trace().events();
    int pops = 0;
    bool requested = false;
    // Both kinds of event are read in one walk because their order matters: the pop has to come
    // before the scene request.
    for (size_t i = before; i < all.size(); ++i) {
        const auto& e = all[i];
        if (e.value("event", "") == "publish" && e.value("type", "") == "PopButton") {
            ++pops;
            EXPECT_EQ(e["data"], 1);
            EXPECT_FALSE(requested) << "the pop came after the scene request";
        }
        if (e.value("event", "") == "scene" && e["phase"] == "requested") {
            EXPECT_EQ(e["name"], "GameScene");
            requested = true;
        }
    }
    EXPECT_EQ(pops, 1);
    EXPECT_TRUE(requested);
    ASSERT_TRUE(MainAppManager::Instance());
    EXPECT_EQ(MainAppManager::Instance()->levelNumber, 7);
    // Only the request has been made so far, so the music is still at full volume; it drops to 0.1
    // once GameScene is in.
    EXPECT_FLOAT_EQ(musicVolume(), 1.0f);

    ASSERT_TRUE(untilLoaded("GameScene", before));
    te.frames(1);
    const auto asked = te.eventsSince(before, "publish", "NumberGame");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["data"], 2);
    EXPECT_FLOAT_EQ(musicVolume(), 0.1f);
    EXPECT_EQ(MainAppManager::Instance()->levelNumber, 7);
}

TEST_F(Navigation, SecondVisitKeepsOneOfEachAndFullMusic) {
    te->scenes().find("SceneControl")->get<UIButtonScenes>()->gameSelect(7);
    ASSERT_TRUE(untilLoaded("GameScene", 0));
    te.frames(1);
    EXPECT_FLOAT_EQ(musicVolume(), 0.1f);

    // A fresh mark is needed: SetUp already loaded LevelScreen, so searching from 0 would find
    // that old event and return at once.
    size_t before = mark();
    te.tap(*te->scenes().find("HomeButton"));
    ASSERT_TRUE(untilLoaded("LevelScreen", before));
    te.frames(2);
    EXPECT_FLOAT_EQ(musicVolume(), 1.0f);
    for (const char* name : {"MainAppManager", "AudioManager", "MusicManager"})
        EXPECT_EQ(objectsNamed(name), 1) << name;
    ASSERT_TRUE(MainAppManager::Instance());
    EXPECT_EQ(MainAppManager::Instance()->levelNumber, 7) << "the later copy replaced the kept level";

    before = mark();
    te->bus().publish(nullptr, "PopButton", 1);
    const auto pops = te.playsSince(before, "AudioManager");
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].clip, "audio/fx/pop");
    // The music started once for the whole run.
    int musicStarts = 0;
    // The comparison adds 1 for a match and 0 otherwise, counted from the very start of the trace.
    for (const auto& p : te.playsSince(0, "MusicManager")) musicStarts += p.clip == "audio/music/background";
    EXPECT_EQ(musicStarts, 1);
}

}  // namespace
}  // namespace tl::test
