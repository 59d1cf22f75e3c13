#include "scenes/StickerScene.h"

#include "app/shell/UIButtonScenes.h"
#include "engine/anim/Animator.h"
#include "engine/render/Button.h"
#include "scenes/RewardBurst.h"
#include "scenes/SceneKit.h"

namespace tl {

void buildStickerScene(Scene& s) {
    kit::picture(s, "Background", "sprites/backgrounds/sticker", {0, 0, 0}, 10.0f, kit::kBackground, nullptr,
                 17.78f);
    auto& nav = s.create("SceneControl").add<UIButtonScenes>();
    SceneObject& home = kit::picture(s, "HomeButton", "sprites/ui/home", {-8.05f, 4.15f, 0}, 1.35f, kit::kUi);
    home.add<Button>().bind<&UIButtonScenes::changeScene>(nav, std::string("LevelScreen"));
    kit::mascot(s, "Mascot", {0.0f, -0.3f, 0}, 4.5f).get<Animator>()->defaultState = "Yes";
    addRewardBurst(s);
}

}  // namespace tl
