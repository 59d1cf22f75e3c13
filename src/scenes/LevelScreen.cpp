#include "scenes/LevelScreen.h"

#include <algorithm>

#include "app/contracts/Games.h"
#include "app/contracts/Levels.h"
#include "app/contracts/SceneNames.h"
#include "app/family/Children.h"
#include "app/shell/AudioManager.h"
#include "app/shell/MainAppManager.h"
#include "app/shell/MusicManager.h"
#include "app/shell/TouchChangeScene.h"
#include "app/shell/UIButtonScenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "scenes/ParentArea.h"
#include "scenes/PromoPanel.h"
#include "scenes/SceneKit.h"

namespace tl {

void createAppObjects(Scene& s) {
    Engine& e = s.engine();
    // Kept for the whole run from the first visit; the copies of later visits remove themselves.
    s.create("MainAppManager").add<MainAppManager>();

    SceneObject& sound = s.create("AudioManager");
    sound.add<AudioSource>(kit::clip(e, "audio/fx/pop"));
    sound.add<AudioManager>();

    SceneObject& music = s.create("MusicManager");
    auto& loop = music.add<AudioSource>(kit::clip(e, "audio/music/background"));
    // Set before MusicManager is added, so the manager joins a source that already loops at its
    // volume.
    loop.loop = true;
    loop.volume = 0.6f;
    music.add<MusicManager>();
}

namespace {

// Three rows of four cards; more levels make more columns in the same width, the cards smaller.
void levelButton(Scene& s, int level, UIButtonScenes& nav) {
    const int columns = std::max(4, (levelCount() + 2) / 3);
    const float step = 3.3f * 3 / static_cast<float>(columns - 1), scale = std::min(1.0f, step / 3.3f);
    const int col = level % columns, row = level / columns;
    const Vec3 at{-4.5f + step * static_cast<float>(col), 2.85f - 3.05f * static_cast<float>(row), 0};
    SceneObject& b = kit::picture(s, {.name = "LevelButton" + std::to_string(level),
                                      .sprite = "sprites/ui/levelcard",
                                      .at = at,
                                      .height = 2.8f,
                                      .order = kit::kCard,
                                      .width = 2.8f});
    if (scale < 1) b.setLocalScale({scale, scale, 1});
    b.add<Button>().bind<&UIButtonScenes::gameSelect>(nav, level);

    // Each card's picture says what it holds: a game with several levels has one picture a level
    // ("numbers", "numbers-2", "numbers-3"), so no two cards look alike.
    const bool mixed = level == mixedLevel();
    const Level& info = kLevels[static_cast<size_t>(mixed ? 0 : level)];
    std::string picture = mixed ? "mixed" : kGames[static_cast<size_t>(info.board)].name;
    if (!mixed && info.difficulty > 1) picture += "-" + std::to_string(info.difficulty);
    kit::picture(s, {.name = "Picture",
                     .sprite = "sprites/levels/" + picture,
                     .at = {0, 0.2f, 0},
                     .height = 2.0f,
                     .order = kit::kPicture,
                     .parent = &b});
    // Difficulty as stars under the picture; the mixed level shows all three.
    const int stars = mixed ? 3 : info.difficulty;
    for (int i = 0; i < stars; ++i) {
        const float x = (static_cast<float>(i) - static_cast<float>(stars - 1) / 2.0f) * 0.5f;
        kit::picture(s, {.name = "Star" + std::to_string(i),
                         .sprite = "sprites/ui/star",
                         .at = {x, -1.02f, 0},
                         .height = 0.48f,
                         .order = kit::kUi,
                         .parent = &b});
    }
}

}  // namespace

void buildLevelScreen(Scene& s) {
    kit::background(s, "sprites/backgrounds/level");
    createAppObjects(s);

    SceneObject& control = s.create("SceneControl");
    control.add<TouchChangeScene>();
    auto& nav = control.add<UIButtonScenes>();

    for (int level = 0; level < levelCount(); ++level) levelButton(s, level, nav);
    kit::mascot(s, "Mascot", {-7.55f, -3.0f, 0}, 2.9f);

    // The child playing, back to the choice of who plays; only in a family of several children.
    const Children* family = s.engine().service<Children>();
    const Children::Child me = family ? family->list()[family->current()] : Children::Child{};
    SceneObject& child = kit::picture(s, {.name = "ChildButton",
                                          .sprite = Children::picturePath(me.picture),
                                          .at = {-8.05f, 4.15f, 0},
                                          .height = 1.4f,
                                          .order = kit::kUi});
    child.add<Button>().bind<&UIButtonScenes::changeScene>(nav, std::string(scene::WhoIsPlaying));
    child.setActive(family && family->count() > 1);
    buildParentArea(s, &child);
    buildPromoPanel(s);
    kit::rotateHint(s);
}

}  // namespace tl
