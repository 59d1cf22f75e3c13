/*
 * Checks the real game scenes and tables against the shipped assets, so a picture without its clip
 * or a card without its image fails here. The fixture wires the app and loads the game scene, and
 * its tests read the picture sets and buttons straight from the game components. The table test
 * loads the level screen instead and walks its cards by name. Asset paths are put together here
 * from a folder and a sprite's name, so renaming either side alone breaks a check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>

#include "app/BoardScene.h"
#include "app/contracts/Levels.h"
#include "app/games/ColorGame.h"
#include "app/games/DifferentGame.h"
#include "app/games/LettersGame.h"
#include "app/games/NumberGame.h"
#include "app/games/ShapesGame.h"
#include "app/games/SizeGame.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteCache.h"
#include "support/AppWiring.h"

namespace tl::test {
namespace {

// The shipped game scene: its sprite sets against the shipped clips, and its boards' layout.
class ShippedBoards : public ::testing::Test {
  protected:
    void SetUp() override {
        // Wiring comes first: the scene is loaded by name and needs the app's set-up behind it.
        wireApp(te, {.coarsePictures = true});
        te->scenes().loadNow("GameScene");
        te.frames(1);
    }
    template <class G>
    G& game() {
        // The games sit together on one object, so the type alone picks one.
        return *te->scenes().find("Games")->get<G>();
    }
    // Every picture of the set has a spoken clip named by its lower-cased name.
    void expectSpoken(const std::vector<SpriteRef>& set, const std::string& folder, size_t atLeast) {
        EXPECT_GE(set.size(), atLeast) << folder;
        std::set<std::string> names;
        for (const SpriteRef& s : set) {
            // A fatal check leaves only this helper; the calling test goes on with its next set.
            ASSERT_TRUE(s);
            std::string clip = s->name;
            std::transform(clip.begin(), clip.end(), clip.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            // Taken as unsigned char because tolower is undefined for negative values. A sprite
            // named "Red" in the folder "colors" needs audio/colors/red.
            EXPECT_TRUE(te->assets().contains("audio/" + folder + "/" + clip)) << s->name << " is not spoken";
            names.insert(s->name);
        }
        EXPECT_EQ(names.size(), set.size()) << folder << ": a picture twice in one set";
    }
    TestEngine te;
};

TEST_F(ShippedBoards, EveryAskedPictureHasItsSpokenClip) {
    expectSpoken(game<ColorGame>().ColorSprite, "colors", 5);
    expectSpoken(game<ColorGame>().ColorSprite2, "colors", 5);
    // Both games keep three sets in a shared base class, so one loop serves them; the cast back to
    // LettersGame only picks the clip folder.
    for (ThreeSetGame* g : {static_cast<ThreeSetGame*>(&game<LettersGame>()),
                            static_cast<ThreeSetGame*>(&game<NumberGame>())}) {
        const std::string folder = dynamic_cast<LettersGame*>(g) ? "alphabet" : "numbers";
        expectSpoken(g->ColorSprite, folder, 5);
        expectSpoken(g->ColorSprite2, folder, 5);
        expectSpoken(g->ColorSprite3, folder, 5);
    }
    expectSpoken(game<ShapesGame>().ColorSprite, "shapes", 5);
    for (const char* clip : {"which-color-is", "which-letter-is", "which-number-is", "which-shape-is-a",
                             "which-one-is-different", "which", "is", "smaller", "bigger"})
        EXPECT_TRUE(te->assets().contains(std::string("audio/questions/") + clip)) << clip;
}

// Whatever the table holds: every game's spoken opening is shipped, and every card of the level
// screen (one per level of the table, and the mixed one) shows a shipped picture.
TEST(ShippedTables, EveryGamesOpeningAndEveryLevelsPictureAreShipped) {
    TestEngine te;
    wireApp(te, {.coarsePictures = true});
    for (const GameInfo& g : kGames) {
        for (const char* part : g.spoken) {
            // An opening may have null parts, and a part ending in a slash is no complete clip
            // path, so neither is looked up.
            if (part && !std::string_view(part).ends_with('/')) {
                EXPECT_TRUE(te->assets().contains(part)) << g.start << ": " << part;
            }
        }
    }
    te->scenes().loadNow("LevelScreen");
    te.frames(1);
    int cards = 0;
    // Has no upper bound and stops at the first number without a card. A gap in the numbering
    // therefore shows up as too low a count in the comparison with levelCount() below.
    for (int level = 0;; ++level) {
        SceneObject* card = te->scenes().find("LevelButton" + std::to_string(level));
        if (!card) break;
        ++cards;
        const Image* picture = nullptr;
        // Searches direct children only; without one named "Picture" the pointer stays null and
        // the check below fails.
        for (const auto& child : card->children())
            if (child->name() == "Picture") picture = child->get<Image>();
        ASSERT_TRUE(picture && picture->sprite) << "level " << level;
        EXPECT_TRUE(te->assets().contains("sprites/levels/" + picture->sprite->name))
            << picture->sprite->name;
    }
    EXPECT_EQ(cards, levelCount());
}

TEST_F(ShippedBoards, OddOneOutAndSizePicturesAreManyAndDistinct) {
    std::set<std::string> odd, sizes;
    for (const SpriteRef& s : game<DifferentGame>().ColorSprite) odd.insert(s->name);
    for (const SpriteRef& s : game<SizeGame>().ColorSprite) sizes.insert(s->name);
    EXPECT_GE(odd.size(), 12u);
    // Equal sizes mean that no name repeats. For the size game only the number of different names
    // counts, so a repeat there would pass.
    EXPECT_EQ(odd.size(), game<DifferentGame>().ColorSprite.size());
    EXPECT_GE(sizes.size(), 6u);
}

// The small and the big picture differ in drawn size; both rest at local scale 1.
TEST_F(ShippedBoards, SizeBoardButtonsDifferInDrawnSizeNotScale) {
    SizeGame& g = game<SizeGame>();
    // Fatal, because the next lines index both buttons: slot 0 is the small one and slot 1 the big
    // one.
    ASSERT_EQ(g.btn.size(), 2u);
    const auto small = g.btn[0]->get<Image>()->size();
    const auto big = g.btn[1]->get<Image>()->size();
    // Both width and height must be over one and a half times as large, so the difference is plain
    // to see.
    EXPECT_GT(big.first, small.first * 1.5f);
    EXPECT_GT(big.second, small.second * 1.5f);
    for (SceneObject* b : g.btn) EXPECT_EQ(b->localScale(), Vec3::one()) << b->name();
    // The casts to the common base give the list a single element type, which the loop needs to
    // deduce it.
    for (auto* four :
         {static_cast<ChoiceBoard*>(&game<ColorGame>()), static_cast<ChoiceBoard*>(&game<LettersGame>()),
          static_cast<ChoiceBoard*>(&game<NumberGame>()), static_cast<ChoiceBoard*>(&game<ShapesGame>()),
          static_cast<ChoiceBoard*>(&game<DifferentGame>())}) {
        EXPECT_EQ(four->btn.size(), 4u);
        EXPECT_TRUE(four->board);
    }
}

}  // namespace
}  // namespace tl::test
