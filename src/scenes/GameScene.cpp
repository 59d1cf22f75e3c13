#include "scenes/GameScene.h"

#include "app/contracts/Games.h"
#include "app/contracts/Levels.h"
#include "app/contracts/SceneNames.h"
#include "app/games/CardReaction.h"
#include "app/games/ChoiceBoard.h"
#include "app/progress/ProgressRecorder.h"
#include "app/question/AudioFx.h"
#include "app/question/CharacterController.h"
#include "app/question/GameDecider.h"
#include "app/question/ProgressStars.h"
#include "app/question/QuestionAudioManager.h"
#include "app/question/QuestionManager.h"
#include "app/question/QuestionRepeater.h"
#include "app/question/ScoreManager.h"
#include "app/shell/MainAppManager.h"
#include "app/shell/UIButtonScenes.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "scenes/RewardBurst.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

constexpr float kPictureSize = 2.45f;
constexpr float kCardSize = 3.0f;
constexpr float kRowY = -2.75f;
constexpr Vec3 kSpot{0.0f, 0.55f, 0.0f};
// A light card, so white and pale pictures keep an edge against it.
constexpr SDL_Color kCardTint{196, 226, 255, 255};

float slotX(size_t k) {
    return -5.1f + 3.4f * static_cast<float>(k);
}

std::vector<SpriteRef> sprites(Engine& e, const PictureSet& set) {
    std::vector<SpriteRef> out;
    for (const char* n : set.names)
        if (SpriteRef s = kit::sprite(e, std::string("sprites/") + set.folder + "/" + n)) out.push_back(s);
    return out;
}

// The glowing spot a right answer goes to.
void spot(Scene& s, SceneObject& board, ChoiceBoard& game, const Vec3& at, float size) {
    game.board = &kit::picture(s, {.name = "board",
                                   .sprite = "sprites/ui/board",
                                   .at = at,
                                   .height = size,
                                   .order = kit::kPanel,
                                   .parent = &board,
                                   .width = size});
}

// One answer button of `card` world units: the whole card takes the tap (the button's drawn
// rectangle is the card) and hides with it; the picture is drawn `picture` units big on it.
void answerButton(Scene& s, SceneObject& board, ChoiceBoard& game, const Vec3& at, float card,
                  float picture) {
    const size_t slot = game.btn.size();
    SceneObject& b = s.create("btn" + std::to_string(slot), &board);
    b.setLocalPosition(at);
    auto& img = b.add<Image>(nullptr, kit::kPicture);
    img.width = img.height = card;
    img.pose.scale = picture / card;
    b.add<Button>().bind<&ChoiceBoard::checkIfcorrect>(game, static_cast<int>(slot));
    b.add<CardReaction>();
    SceneObject& back = kit::picture(s, {.name = "card",
                                         .sprite = "sprites/ui/card",
                                         .height = card,
                                         .order = kit::kCard,
                                         .parent = &b,
                                         .width = card});
    back.get<Image>()->color = kCardTint;
    game.btn.push_back(&b);
}

// Four picture cards in a row under the spot.
void fourCardBoard(Scene& s, SceneObject& board, ChoiceBoard& game) {
    spot(s, board, game, kSpot, 3.4f);
    for (size_t k = 0; k < 4; ++k)
        answerButton(s, board, game, {slotX(k), kRowY, 0}, kCardSize, kPictureSize);
}

// The small picture (btn0) and the big one (btn1) standing on the same line.
void sizeBoard(Scene& s, SceneObject& board, ChoiceBoard& game) {
    constexpr float kGround = -4.45f, kSmall = 2.2f, kBig = 4.4f;
    spot(s, board, game, {0.0f, 1.0f, 0}, 3.0f);
    answerButton(s, board, game, {-3.6f, kGround + kSmall / 2, 0}, kSmall, kSmall * 0.82f);
    answerButton(s, board, game, {3.4f, kGround + kBig / 2, 0}, kBig, kBig * 0.86f);
}

// Five stars under the progress pill, filled one by one as the right answers come; the last ends
// well inside the screen's edge, where a phone's rounded corner or a case may cover it.
ProgressStars& progressStars(Scene& s) {
    constexpr float kStar = 0.78f, kStep = 0.8f, kRightmost = 8.15f, kY = 3.05f;
    SceneObject& row = s.create("ProgressStars");
    auto& stars = row.add<ProgressStars>();
    stars.emptyStar = kit::sprite(s.engine(), "sprites/ui/star-empty");
    stars.fullStar = kit::sprite(s.engine(), "sprites/ui/star");
    for (int k = 0; k < kSetSize; ++k) {
        const float x = kRightmost - kStep * static_cast<float>(kSetSize - 1 - k);
        stars.stars.push_back(&kit::picture(s, {.name = "ProgressStar" + std::to_string(k + 1),
                                                .sprite = "sprites/ui/star-empty",
                                                .at = {x, kY, 0},
                                                .height = kStar,
                                                .order = kit::kUi,
                                                .parent = &row}));
    }
    return stars;
}

}  // namespace

void buildGameScene(Scene& s) {
    Engine& e = s.engine();
    kit::background(s, "sprites/backgrounds/game");

    // The games listen on an object that is never hidden; the decider hides and shows the boards.
    SceneObject& games = s.create("Games");
    std::vector<ChoiceBoard*> inOrder;
    for (const GameInfo& g : kGames) {
        ChoiceBoard& game = g.add(games);
        const auto sets = game.pictureSets();
        for (size_t d = 0; d < sets.size() && d < g.sets.size(); ++d) *sets[d] = sprites(e, g.sets[d]);
        inOrder.push_back(&game);
    }

    // In the decider's order.
    SceneObject& boards = s.create("GameBoards");
    std::vector<SceneObject*> list;
    list.reserve(kGames.size());
    for (const GameInfo& g : kGames) list.push_back(&s.create(g.board, &boards));
    for (size_t i = 0; i < kGames.size(); ++i) {
        if (kGames[i].shape == BoardShape::SmallAndBig)
            sizeBoard(s, *list[i], *inOrder[i]);
        else
            fourCardBoard(s, *list[i], *inOrder[i]);
    }

    SceneObject& bar = kit::picture(s, {.name = "QuestionBar",
                                        .sprite = "sprites/ui/caption",
                                        .at = {0.4f, 4.15f, 0},
                                        .height = 1.35f,
                                        .order = kit::kPanel,
                                        .width = 10.5f});
    TextLabel& caption =
        kit::label(s, "QuestionText", "", {0.4f, 4.15f, 0}, 78, {60, 50, 120, 255}, kit::kText);
    caption.shadow = false;
    caption.fitWidth = 9.9f;  // a longer sentence in another language stays on the bar
    s.create("QuestionManager").add<QuestionManager>().QuestionText = &caption;

    kit::picture(s, {.name = "ScorePill",
                     .sprite = "sprites/ui/pill",
                     .at = {7.35f, 4.15f, 0},
                     .height = 1.15f,
                     .order = kit::kPanel,
                     .width = 2.9f});
    TextLabel& progress =
        kit::label(s, "ScoreText", "", {7.35f, 4.15f, 0}, 72, {60, 50, 120, 255}, kit::kText);
    progress.shadow = false;
    progress.object().add<ScoreManager>().stars = &progressStars(s);

    SceneObject& mascot = kit::mascot(s, "Mascot", {-6.0f, 0.7f, 0}, 3.6f);
    mascot.add<CharacterController>();

    SceneObject& voice = s.create("QuestionAudio");
    voice.add<AudioSource>();
    auto& repeater = voice.add<QuestionRepeater>();
    repeater.voice = &voice.add<QuestionAudioManager>();
    repeater.listener = mascot.get<Animator>();
    // A child who missed the question taps the bear or the caption to hear it again.
    mascot.add<Button>().bind<&QuestionRepeater::repeatQuestion>(repeater);
    bar.add<Button>().bind<&QuestionRepeater::repeatQuestion>(repeater);
    SceneObject& fx = s.create("AudioFx");
    fx.add<AudioSource>();
    fx.add<AudioFx>();

    SceneObject& control = s.create("SceneControl");
    auto& nav = control.add<UIButtonScenes>();
    kit::homeButton(s, nav);
    kit::rotateHint(s);

    addRewardBurst(s);

    // Keeps each answer for the grown-ups' progress panel, under the level chosen for this visit.
    auto& recorder = s.create("ProgressRecorder").add<ProgressRecorder>();
    if (const MainAppManager* manager = MainAppManager::Instance()) recorder.level = manager->levelNumber;

    // Created last: its first question is held for the bus's next step anyway.
    s.create("GameDecider").add<GameDecider>().gameList = list;
}

}  // namespace tl
