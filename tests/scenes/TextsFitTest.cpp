#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/contracts/Games.h"
#include "app/contracts/Messages.h"
#include "app/contracts/Words.h"
#include "app/games/SizeGame.h"
#include "app/progress/HistoryStore.h"
#include "app/progress/ProgressController.h"
#include "app/words/Catalogue.h"
#include "app/words/Languages.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Image.h"
#include "engine/ui/TextLabel.h"
#include "scenes/Scenes.h"
#include "support/AppWiring.h"
#include "support/TestSupport.h"

// Every text inside its box, in every language, measured on the drawn text at the reference size:
// a button's caption inside its pill, a chip's word inside its chip, a panel's texts on its card,
// the question on its bar; and no two texts of one box over each other.
namespace tl::test {
namespace {

constexpr float kSlack = 0.02f;       // world units: a pixel or two of antialiasing
constexpr float kCardMargin = 0.15f;  // a panel's text keeps this far from the card's edge

// The box a label is drawn in: its own or nearest ancestor's picture, or the card of the panel
// it sits on.
const SceneObject* boxOf(const SceneObject& label) {
    for (const SceneObject* o = &label; o; o = o->parent()) {
        if (o != &label || !o->get<TextLabel>() || o->get<Image>())
            if (o->get<Image>() && o->name() != "Shade") return o;
        if (const SceneObject* card = o->child("Card")) return card;
    }
    return nullptr;
}

bool inside(const WorldRect& in, const WorldRect& box) {
    return in.left >= box.left - kSlack && in.right <= box.right + kSlack &&
           in.bottom >= box.bottom - kSlack && in.top <= box.top + kSlack;
}

bool overlap(const WorldRect& a, const WorldRect& b) {
    return a.left < b.right - kSlack && b.left < a.right - kSlack && a.bottom < b.top - kSlack &&
           b.bottom < a.top - kSlack;
}

// Checks every active text of the loaded scenes; `screen` names what is open.
void expectTextsFit(Engine& e, const std::string& screen) {
    struct Placed {
        const SceneObject* box;
        WorldRect rect;
        std::string path;
    };
    std::vector<Placed> placed;
    e.scenes().forEachObject([&](SceneObject& o) {
        const TextLabel* label = o.get<TextLabel>();
        if (!label || !o.activeInHierarchy()) return;
        const auto rect = label->worldRect();
        const SceneObject* box = boxOf(o);
        if (!rect || !box) return;
        auto boxRect = box->get<Image>()->worldRect();
        ASSERT_TRUE(boxRect) << o.path();
        if (box->name() == "Card") {  // clear of its rounded sides (a title's line reaches up into its bar)
            boxRect->left += kCardMargin;
            boxRect->right -= kCardMargin;
            boxRect->bottom += kCardMargin;
        }
        EXPECT_TRUE(inside(*rect, *boxRect))
            << screen << ": \"" << label->text() << "\" (" << o.path() << ") leaves " << box->path();
        placed.push_back({box, *rect, o.path()});
    });
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (placed[i].box == placed[j].box) {
                EXPECT_FALSE(overlap(placed[i].rect, placed[j].rect))
                    << screen << ": " << placed[i].path << " over " << placed[j].path << " ("
                    << placed[i].rect.bottom << ".." << placed[i].rect.top << " and " << placed[j].rect.bottom
                    << ".." << placed[j].rect.top << ")";
            }
}

// By name, also among hidden objects (find() sees only active ones).
SceneObject* anyNamed(Engine& e, const std::string& name) {
    SceneObject* found = nullptr;
    e.scenes().forEachObject([&](SceneObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

void show(Engine& e, const std::string& name, bool shown) {
    SceneObject* o = anyNamed(e, name);
    ASSERT_NE(o, nullptr) << name;
    o->setActive(shown);
}

class TextsFit : public ::testing::TestWithParam<const char*> {
  protected:
    // The language is the process's: the tests after these read English again.
    void TearDown() override { Catalogue::setCurrent(std::nullopt); }
};

TEST_P(TextsFit, EveryParentScreenInEveryLanguage) {
    TestEngine te;
    wireApp(te, {.coarsePictures = true, .language = GetParam()});
    te->scenes().loadNow(firstScene());
    te.frames(2);
    Engine& e = *te;
    // Each screen alone, as a grown-up opens it.
    const std::vector<std::string> panels = {"SettingsPanel",  "CreditsPanel", "ProgressPanel",
                                             "ClearConfirm",   "RateUsPanel",  "LanguagePanel",
                                             "ParentGatePanel"};
    for (const std::string& p : panels) {
        show(e, p, true);
        if (p == "ClearConfirm") show(e, "ProgressPanel", true);
        if (p == "ParentGatePanel") show(e, "ParentGate", true);
        expectTextsFit(e, std::string(GetParam()) + " " + p);
        show(e, p, false);
        if (p == "ClearConfirm") show(e, "ProgressPanel", false);
    }
    // The progress chips with the longest words a chip can show, missed most (so listed first).
    HistoryStore* store = e.service<HistoryStore>();
    ASSERT_NE(store, nullptr);
    const int64_t today = HistoryStore::dayOf(e.clock().localTicks());
    for (const int game : {kColorBoard, kShapesBoard, kSizeBoard}) {
        const GameInfo& g = kGames[static_cast<size_t>(game)];
        std::vector<std::string> items;
        if (game == kSizeBoard)
            for (const auto& w : SizeGame::kWords) items.emplace_back(w.word);
        else
            for (const PictureSet& set : g.sets)
                for (const char* name : set.names) items.emplace_back(name);
        for (const std::string& item : items) {
            const int taps = static_cast<int>(ProgressController::itemLabel(game, item).size());
            ASSERT_TRUE(
                store->record(today, {.game = game, .difficulty = 1, .item = item, .wrongTaps = taps}));
        }
    }
    show(e, "ProgressPanel", true);
    e.bus().publish(nullptr, msg::ParentGateReturn, std::string(ProgressController::kGateWord));
    te.frames(3);
    const SceneObject* chip = anyNamed(e, "Missed0");
    ASSERT_NE(chip, nullptr);
    ASSERT_TRUE(chip->activeInHierarchy());
    expectTextsFit(e, std::string(GetParam()) + " chips");
}

TEST_P(TextsFit, EveryQuestionOfEveryGameOnTheBar) {
    TestEngine te;
    wireApp(te, {.coarsePictures = true, .language = GetParam()});
    te->scenes().loadNow("GameScene");
    te.frames(2);
    SceneObject* caption = te->scenes().find("QuestionText");
    ASSERT_NE(caption, nullptr);
    for (const GameInfo& g : kGames) {
        std::vector<std::string> words;
        if (g.shape == BoardShape::SmallAndBig)
            for (const auto& w : SizeGame::kWords) words.push_back(trc("sizes", w.word));
        else
            for (const PictureSet& set : g.sets)
                for (const char* name : set.names) words.push_back(trc(set.folder, name));
        for (const std::string& w : words) {
            caption->get<TextLabel>()->setText(trf(g.caption, {{"name", w}}));
            const auto rect = caption->get<TextLabel>()->worldRect();
            const auto bar = te->scenes().find("QuestionBar")->get<Image>()->worldRect();
            ASSERT_TRUE(rect && bar);
            EXPECT_TRUE(inside(*rect, *bar)) << caption->get<TextLabel>()->text();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, ::testing::Values("en", "ca", "it"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tl::test
