/*
 * Builds a small stand-alone game scene for tests and gives them lookups into it. Registering only
 * stores the builder; loading the scene runs it, which adds the games of the table to one object,
 * fills their picture sets with named sprites and gives each game a board with buttons. The
 * lookups find objects by the names used in the builder, so those names must stay in step.
 * colorGame, decider and button dereference what they find, so the board scene has to be loaded
 * first.
 */
#include "app/BoardScene.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "app/contracts/Messages.h"
#include "app/games/ColorGame.h"

#include "app/question/GameDecider.h"
#include "app/question/QuestionManager.h"
#include "app/question/ScoreManager.h"
#include "app/shell/MainAppManager.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"

namespace tl::test {

namespace {

// The sprites carry a name and no pixels here, which is enough for tests that compare names: ("c",
// 5) gives c0 to c4.
std::vector<SpriteRef> namedSprites(const std::string& prefix, int n) {
    std::vector<SpriteRef> out;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_shared<Sprite>();
        s->name = prefix + std::to_string(i);
        out.push_back(s);
    }
    return out;
}

// Answer buttons on a board, each bound to its slot; the size board's second one is drawn bigger.
void addButtons(Scene& s, SceneObject& parent, ChoiceBoard& game, int n) {
    SceneObject& spot = s.create("board", &parent);
    spot.setLocalPosition({0.0f, 0.75f, 0});
    game.board = &spot;
    for (int k = 0; k < n; ++k) {
        SceneObject& b = s.create("btn" + std::to_string(k), &parent);
        // Four buttons stand at x = -5.1, -1.7, 1.7 and 5.1, evenly about the middle.
        b.setLocalPosition({-5.1f + 3.4f * static_cast<float>(k), -2.75f, 0});
        auto& img = b.add<Image>();
        // With two buttons the sizes are 2.45 and 4.9. The difference lies in the image size, so
        // the local scale stays free for the reward animation.
        img.width = img.height = 2.45f * static_cast<float>(n == 2 ? k + 1 : 1);
        b.add<Button>().bind<&ChoiceBoard::checkIfcorrect>(game, k);
        // Pushed in the order of k, so btn[slot] is the button whose tap reports that slot.
        game.btn.push_back(&b);
    }
}

// The pictures of our own for a game's sets: a prefix and a count per difficulty (see BoardScene.h);
// a game not named here gets "<name><difficulty>-0".. with as many as its row names.
struct OwnPictures {
    const char* start;
    std::vector<std::pair<std::string, int>> sets;
};
const OwnPictures kOwnPictures[] = {
    {msg::ColorGame, {{"c", 5}, {"d", 6}}},
    {msg::LettersGame, {{"la", 5}, {"lb", 6}, {"lc", 7}}},
    {msg::DifferentGame, {{"o", 12}}},
    {msg::ShapesGame, {{"s", 8}}},
    {msg::SizeGame, {{"z", 6}}},
    {msg::NumberGame, {{"na", 5}, {"nb", 6}, {"nc", 10}}},
};

// Difficulty counts from 0 here, while the generated names count from 1. A game listed above with
// fewer sets than asked for gets an empty set for the rest.
std::vector<SpriteRef> ownSet(const GameInfo& g, size_t difficulty) {
    for (const OwnPictures& own : kOwnPictures)
        if (std::string_view(own.start) == g.start)
            return difficulty < own.sets.size()
                       ? namedSprites(own.sets[difficulty].first, own.sets[difficulty].second)
                       : std::vector<SpriteRef>{};
    return namedSprites(std::string(g.name) + std::to_string(difficulty + 1) + "-",
                        static_cast<int>(g.sets[difficulty].names.size()));
}

void buildBoard(Scene& s, int level) {
    s.create("MainAppManager").add<MainAppManager>().levelNumber = level;

    // Every game of the table on one object that stays shown, its board under "GameBoards".
    SceneObject& games = s.create("Games");
    SceneObject& boards = s.create("GameBoards");
    std::vector<SceneObject*> list;
    for (const GameInfo& g : kGames) {
        ChoiceBoard& game = g.add(games);
        const auto sets = game.pictureSets();
        // pictureSets hands out pointers to the game's sets, so the assignment fills the game
        // itself.
        for (size_t d = 0; d < sets.size(); ++d) *sets[d] = ownSet(g, d);
        list.push_back(&s.create(g.board, &boards));
        addButtons(s, *list.back(), game, g.shape == BoardShape::SmallAndBig ? 2 : 4);
    }

    SceneObject& caption = s.create("QuestionText");
    caption.setPosition({0.4f, 4.15f, 0});
    s.create("QuestionManager").add<QuestionManager>().QuestionText = &caption.add<TextLabel>();

    SceneObject& score = s.create("ScoreText");
    score.add<TextLabel>();
    score.add<ScoreManager>();

    s.create("GameDecider").add<GameDecider>().gameList = list;
}

}  // namespace

void registerBoardScene(Engine& engine, int level) {
    // The level is captured by value because the builder runs later, after this call has returned.
    engine.scenes().add(kBoardScene, [level](Scene& s) { buildBoard(s, level); });
    engine.scenes().add("StickerScene", [](Scene& s) { s.create("Sticker"); });
}

ColorGame& colorGame(Engine& engine) {
    return *engine.scenes().find("Games")->get<ColorGame>();
}

GameDecider& decider(Engine& engine) {
    return *engine.scenes().find("GameDecider")->get<GameDecider>();
}

SceneObject& button(Engine& engine, int slot) {
    // at() throws on a slot outside the board; a negative one turns into a huge index and throws
    // too.
    return *colorGame(engine).btn.at(static_cast<size_t>(slot));
}

std::string pictureOn(Engine& engine, int slot) {
    auto* r = button(engine, slot).get<Image>();
    return r && r->sprite ? r->sprite->name : "";
}

std::string textOf(Engine& engine, const std::string& object) {
    SceneObject* o = engine.scenes().find(object);
    auto* label = o ? o->get<TextLabel>() : nullptr;
    // The marker text tells a missing object or label apart from a label that is empty.
    return label ? label->text() : "<no label>";
}

}  // namespace tl::test
