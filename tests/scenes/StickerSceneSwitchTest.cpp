// Entering the sticker scene: its pictures are made while the set's last reward plays, and
// making them ahead changes nothing of what the scene does as it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/question/ScoreManager.h"
#include "engine/render/SpriteCache.h"
#include "scenes/Scenes.h"
#include "support/AppWiring.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

const std::vector<std::string>& stickerWarmList() {
    for (const SceneEntry& e : sceneTable())
        if (e.name == std::string("StickerScene")) return e.warm;
    static const std::vector<std::string> none;
    return none;
}

// What the trace shows of a visit's opening, without frame numbers and times.
std::vector<nlohmann::json> opening(TestEngine& te, bool warmedAhead) {
    SpriteCache& sprites = SpriteCache::install(*te);
    sprites.setSvgDensity(0.1f);  // coarse: only which pictures are made matters
    if (warmedAhead) te->scenes().warmAhead("StickerScene").wait();
    const int before = sprites.decodes();
    const auto mark = te.mark();
    te->scenes().load("StickerScene");
    te.frames(3);
    const auto& all = te->trace().events();
    std::vector<nlohmann::json> events(all.begin() + static_cast<ptrdiff_t>(mark), all.end());
    for (auto& e : events) {
        e.erase("frame");
        e.erase("t");
    }
    if (warmedAhead) {
        EXPECT_EQ(sprites.decodes(), before) << "the switch made pictures the warm-up missed";
    }
    return events;
}

// One visit at a time: the book is a single instance.
std::vector<nlohmann::json> visit(bool warmedAhead) {
    TestEngine te({.fixedClock = true});
    wireApp(te);
    return opening(te, warmedAhead);
}

TEST(StickerSceneSwitch, AScenesPicturesMadeAheadLeaveEveryStepOfItsOpening) {
    const auto expected = visit(false);
    ASSERT_GT(expected.size(), 4u);
    EXPECT_EQ(visit(true), expected);
}

TEST(StickerSceneSwitch, TheSetsLastRightAnswerWarmsTheStickerSceneBeforeAskingForIt) {
    struct Recorder : AssetWarmer {
        std::vector<std::vector<std::string>> ahead;
        std::shared_future<void> warm(const std::vector<std::string>&) override { return {}; }
        std::shared_future<void> warmAhead(const std::vector<std::string>& paths) override {
            ahead.push_back(paths);
            return {};
        }
    } recorder;
    TestEngine te;
    wireApp(te);
    te->scenes().loadNow("GameScene");
    te->scenes().setWarmer(&recorder);
    te.frames(1);
    const size_t mark = te.mark();
    ScoreManager& score = *ScoreManager::Instance();
    for (int answer = 1; answer < ScoreManager::kSetSize; ++answer) score.increaseQuestionNumber();
    EXPECT_TRUE(recorder.ahead.empty()) << "only the set's last answer leads to the sticker scene";
    score.increaseQuestionNumber();
    ASSERT_EQ(recorder.ahead.size(), 1u);
    EXPECT_EQ(recorder.ahead[0], stickerWarmList());
    EXPECT_TRUE(te.eventsSince(mark, "scene").empty())
        << "warmed while the game scene plays on, before it is asked for";
    te.seconds(2.1);
    EXPECT_EQ(te->scenes().current()->name(), "StickerScene");
}

}  // namespace
}  // namespace tl::test
