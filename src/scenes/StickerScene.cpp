#include "scenes/StickerScene.h"

#include "app/contracts/SceneNames.h"
#include "app/shell/UIButtonScenes.h"
#include "engine/anim/Animator.h"
#include "engine/render/Button.h"
#include "scenes/RewardBurst.h"
#include "scenes/SceneKit.h"

namespace tl {

void buildStickerScene(Scene& s) {
    kit::picture(s, {.name = "Background",
                     .sprite = "sprites/backgrounds/sticker",
                     .height = 10.0f,
                     .order = kit::kBackground,
                     .width = 17.78f});
    auto& nav = s.create("SceneControl").add<UIButtonScenes>();
    SceneObject& home = kit::picture(s, {.name = "HomeButton",
                                         .sprite = "sprites/ui/home",
                                         .at = {-8.05f, 4.15f, 0},
                                         .height = 1.35f,
                                         .order = kit::kUi});
    home.add<Button>().bind<&UIButtonScenes::changeScene>(nav, std::string(scene::LevelScreen));
    kit::mascot(s, "Mascot", {0.0f, -0.3f, 0}, 4.5f).get<Animator>()->defaultState = "Yes";
    addRewardBurst(s);
}

}  // namespace tl
