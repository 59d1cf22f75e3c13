#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/render/SpriteCache.h"
#include "scenes/Scenes.h"
#include "support/AppWiring.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

class ScenesWarm : public ::testing::TestWithParam<SceneEntry> {};

// What a scene's builder decodes must already be warm, or the scene's first frame waits for it on
// the main thread: the warm lists cannot drift from what the builders load.
TEST_P(ScenesWarm, TheBuilderDecodesNothingThatWasNotWarmed) {
    TestEngine te;
    wireApp(te);
    SpriteCache& sprites = SpriteCache::install(*te);
    sprites.setSvgDensity(0.1f);  // coarse: only which pictures are decoded matters
    sprites.warm(GetParam().warm).wait();
    const int warmed = sprites.decodes();
    EXPECT_GT(warmed, 0) << "every scene shows pictures";
    te->scenes().loadNow(GetParam().name);
    te.frames(2);
    EXPECT_EQ(sprites.decodes(), warmed) << GetParam().name << " decoded pictures its warm list misses";
}

INSTANTIATE_TEST_SUITE_P(Table, ScenesWarm, ::testing::ValuesIn(sceneTable()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scenes, EveryNameOnceAndTheFirstIsRegistered) {
    TestEngine te;
    registerScenes(*te);
    std::set<std::string> names;
    for (const SceneEntry& e : sceneTable()) {
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " twice";
        EXPECT_TRUE(te->scenes().has(e.name));
    }
    EXPECT_TRUE(te->scenes().has(firstScene()));
}

}  // namespace
}  // namespace tl::test
