#include "scenes/GameScene.h"

#include "app/games/ColorGame.h"
#include "app/question/AudioFx.h"
#include "app/question/CharacterController.h"
#include "app/question/GameDecider.h"
#include "app/question/QuestionAudioManager.h"
#include "app/question/QuestionManager.h"
#include "app/question/ScoreManager.h"
#include "app/shell/UIButtonScenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Button.h"
#include "scenes/RewardBurst.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

constexpr const char* kBoards[] = {"ColorBoard",  "LettersBoard", "DifferentBoard",
                                   "ShapesBoard", "SizeBoard",    "NumberBoard"};
constexpr const char* kColors1[] = {"red", "blue", "yellow", "green", "orange"};
constexpr const char* kColors2[] = {"purple", "pink", "brown", "black", "white", "gray"};

constexpr float kPictureSize = 2.45f;
constexpr float kCardSize = 3.0f;
constexpr float kRowY = -2.75f;
constexpr Vec3 kSpot{0.0f, 0.75f, 0.0f};

float slotX(size_t k) {
    return -5.1f + 3.4f * static_cast<float>(k);
}

template <size_t N>
std::vector<SpriteRef> sprites(Engine& e, const char* const (&names)[N]) {
    std::vector<SpriteRef> out;
    for (const char* n : names)
        if (SpriteRef s = kit::sprite(e, std::string("sprites/colors/") + n)) out.push_back(s);
    return out;
}

// Four picture buttons on cards, and the spot a right answer flies to.
void colorBoard(Scene& s, SceneObject& board, ColorGame& game) {
    SceneObject& spot = kit::picture(s, "board", "sprites/ui/board", kSpot, 3.4f, kit::kPanel, &board, 3.4f);
    game.board = &spot;
    for (size_t k = 0; k < 4; ++k) {
        const Vec3 at{slotX(k), kRowY, 0};
        kit::picture(s, "card" + std::to_string(k), "sprites/ui/card", at, kCardSize, kit::kCard, &board,
                     kCardSize);
        SceneObject& b = s.create("btn" + std::to_string(k), &board);
        b.setLocalPosition(at);
        auto& img = b.add<Image>(nullptr, kit::kPicture);
        img.width = img.height = kPictureSize;
        b.add<Button>().bind<&ChoiceBoard::checkIfcorrect>(game, static_cast<int>(k));
        game.btn.push_back(&b);
    }
}

}  // namespace

void buildGameScene(Scene& s) {
    Engine& e = s.engine();
    kit::picture(s, "Background", "sprites/backgrounds/game", {0, 0, 0}, 10.0f, kit::kBackground, nullptr,
                 17.78f);

    // The games listen on an object that is never hidden; the decider hides and shows the boards.
    SceneObject& games = s.create("Games");
    auto& color = games.add<ColorGame>();
    color.ColorSprite = sprites(e, kColors1);
    color.ColorSprite2 = sprites(e, kColors2);

    SceneObject& boards = s.create("GameBoards");
    std::vector<SceneObject*> list;
    for (const char* name : kBoards) list.push_back(&s.create(name, &boards));
    colorBoard(s, *list[0], color);

    kit::picture(s, "QuestionBar", "sprites/ui/caption", {0.4f, 4.15f, 0}, 1.35f, kit::kPanel, nullptr,
                 10.5f);
    TextLabel& caption =
        kit::label(s, "QuestionText", "", {0.4f, 4.15f, 0}, 78, {60, 50, 120, 255}, kit::kText);
    caption.shadow = false;
    s.create("QuestionManager").add<QuestionManager>().QuestionText = &caption;

    kit::picture(s, "ScorePill", "sprites/ui/pill", {7.35f, 4.15f, 0}, 1.15f, kit::kPanel, nullptr, 2.9f);
    TextLabel& progress =
        kit::label(s, "ScoreText", "", {7.35f, 4.15f, 0}, 72, {60, 50, 120, 255}, kit::kText);
    progress.shadow = false;
    progress.object().add<ScoreManager>();

    kit::mascot(s, "Mascot", {-6.0f, 0.7f, 0}, 3.6f).add<CharacterController>();

    SceneObject& voice = s.create("QuestionAudio");
    voice.add<AudioSource>();
    voice.add<QuestionAudioManager>();
    SceneObject& fx = s.create("AudioFx");
    fx.add<AudioSource>();
    fx.add<AudioFx>();

    SceneObject& control = s.create("SceneControl");
    auto& nav = control.add<UIButtonScenes>();
    SceneObject& home = kit::picture(s, "HomeButton", "sprites/ui/home", {-8.05f, 4.15f, 0}, 1.35f, kit::kUi);
    home.add<Button>().bind<&UIButtonScenes::changeScene>(nav, std::string("LevelScreen"));

    addRewardBurst(s);

    // Created last: its first question is held for the bus's next step anyway.
    s.create("GameDecider").add<GameDecider>().gameList = list;
}

}  // namespace tl
