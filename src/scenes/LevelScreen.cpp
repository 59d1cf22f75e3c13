#include "scenes/LevelScreen.h"

#include "app/parent/MusicManager.h"
#include "app/question/AudioManager.h"
#include "app/question/GameDecider.h"
#include "app/question/MainAppManager.h"
#include "app/shell/TouchChangeScene.h"
#include "app/shell/UIButtonScenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Button.h"
#include "scenes/ParentArea.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

// The picture of each board of the decider's list, in its order.
constexpr const char* kBoardPictures[] = {"colors", "letters", "different", "shapes", "sizes", "numbers"};

void createAppObjects(Scene& s) {
    Engine& e = s.engine();
    // Kept for the whole run from the first visit; the copies of later visits remove themselves.
    s.create("MainAppManager").add<MainAppManager>();

    SceneObject& sound = s.create("AudioManager");
    sound.add<AudioSource>(kit::clip(e, "audio/fx/pop"));
    sound.add<AudioManager>();

    SceneObject& music = s.create("MusicManager");
    auto& loop = music.add<AudioSource>(kit::clip(e, "audio/music/background"));
    loop.loop = true;
    loop.volume = 0.6f;
    music.add<MusicManager>();
}

void levelButton(Scene& s, int level, UIButtonScenes& nav) {
    const int col = level % 4, row = level / 4;
    const Vec3 at{-4.5f + 3.3f * static_cast<float>(col), 2.85f - 3.05f * static_cast<float>(row), 0};
    SceneObject& b = kit::picture(s, "LevelButton" + std::to_string(level), "sprites/ui/levelcard", at, 2.8f,
                                  kit::kCard, nullptr, 2.8f);
    b.add<Button>().bind<&UIButtonScenes::gameSelect>(nav, level);

    const bool mixed = level == GameDecider::kMixedLevel;
    const auto& info = GameDecider::kLevels[static_cast<size_t>(mixed ? 0 : level)];
    const std::string picture = mixed ? "mixed" : kBoardPictures[info.board];
    kit::picture(s, "Picture", "sprites/levels/" + picture, {0, 0.2f, 0}, 2.0f, kit::kPicture, &b);
    // Difficulty as stars under the picture; the mixed level shows all three.
    const int stars = mixed ? 3 : info.difficulty;
    for (int i = 0; i < stars; ++i) {
        const float x = (static_cast<float>(i) - static_cast<float>(stars - 1) / 2.0f) * 0.5f;
        kit::picture(s, "Star" + std::to_string(i), "sprites/ui/star", {x, -1.02f, 0}, 0.48f, kit::kUi, &b);
    }
}

}  // namespace

void buildLevelScreen(Scene& s) {
    kit::picture(s, "Background", "sprites/backgrounds/level", {0, 0, 0}, 10.0f, kit::kBackground, nullptr,
                 17.78f);
    createAppObjects(s);

    SceneObject& control = s.create("SceneControl");
    control.add<TouchChangeScene>();
    auto& nav = control.add<UIButtonScenes>();

    for (int level = 0; level < 12; ++level) levelButton(s, level, nav);
    kit::mascot(s, "Mascot", {-7.55f, -3.0f, 0}, 2.9f);
    buildParentArea(s);
}

}  // namespace tl
