#include "app/BoardScene.h"

#include <memory>

#include "app/games/ColorGame.h"
#include "app/games/DifferentGame.h"
#include "app/games/LettersGame.h"
#include "app/games/NumberGame.h"
#include "app/games/ShapesGame.h"
#include "app/games/SizeGame.h"
#include "app/question/GameDecider.h"
#include "app/question/QuestionManager.h"
#include "app/question/ScoreManager.h"
#include "app/shell/MainAppManager.h"
#include "engine/render/Button.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLabel.h"

namespace tl::test {

namespace {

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
        b.setLocalPosition({-5.1f + 3.4f * static_cast<float>(k), -2.75f, 0});
        auto& img = b.add<Image>();
        img.width = img.height = 2.45f * static_cast<float>(n == 2 ? k + 1 : 1);
        b.add<Button>().bind<&ChoiceBoard::checkIfcorrect>(game, k);
        game.btn.push_back(&b);
    }
}

void buildBoard(Scene& s, int level) {
    s.create("MainAppManager").add<MainAppManager>().levelNumber = level;

    SceneObject& games = s.create("Games");
    auto& color = games.add<ColorGame>();
    color.ColorSprite = namedSprites("c", 5);
    color.ColorSprite2 = namedSprites("d", 6);
    auto& letters = games.add<LettersGame>();
    letters.ColorSprite = namedSprites("la", 5);
    letters.ColorSprite2 = namedSprites("lb", 6);
    letters.ColorSprite3 = namedSprites("lc", 7);
    auto& different = games.add<DifferentGame>();
    different.ColorSprite = namedSprites("o", 12);
    auto& shapes = games.add<ShapesGame>();
    shapes.ColorSprite = namedSprites("s", 8);
    auto& size = games.add<SizeGame>();
    size.ColorSprite = namedSprites("z", 6);
    auto& numbers = games.add<NumberGame>();
    numbers.ColorSprite = namedSprites("na", 5);
    numbers.ColorSprite2 = namedSprites("nb", 6);
    numbers.ColorSprite3 = namedSprites("nc", 10);

    SceneObject& boards = s.create("GameBoards");
    std::vector<SceneObject*> list;
    for (const GameInfo& b : kGames) list.push_back(&s.create(b.board, &boards));
    ChoiceBoard* inOrder[] = {&color, &letters, &different, &shapes, &size, &numbers};
    for (size_t i = 0; i < list.size(); ++i) addButtons(s, *list[i], *inOrder[i], i == 4 ? 2 : 4);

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
    return *colorGame(engine).btn.at(static_cast<size_t>(slot));
}

std::string pictureOn(Engine& engine, int slot) {
    auto* r = button(engine, slot).get<Image>();
    return r && r->sprite ? r->sprite->name : "";
}

std::string textOf(Engine& engine, const std::string& object) {
    SceneObject* o = engine.scenes().find(object);
    auto* label = o ? o->get<TextLabel>() : nullptr;
    return label ? label->text() : "<no label>";
}

}  // namespace tl::test
