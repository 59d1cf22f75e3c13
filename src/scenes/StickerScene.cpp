#include "scenes/StickerScene.h"

#include "app/contracts/SceneNames.h"
#include "app/question/AudioFx.h"
#include "app/question/CharacterController.h"
#include "app/rewards/DragScript.h"
#include "app/rewards/StickerController.h"
#include "app/shell/UIButtonScenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Button.h"
#include "engine/render/SpriteLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "scenes/RewardBurst.h"
#include "scenes/SceneKit.h"

namespace tl {

// A sticker's identity is its place in this list, and the book stores only that number: add new
// stickers at the end, never reorder or remove one. Index 0 is never offered; it stands for a
// record whose picture is missing.
const std::vector<std::string>& stickerNames() {
    static const std::vector<std::string> names = {
        "goldstar", "bear",   "cat",        "dog",       "bunny",      "pig",     "frog",   "lion", "owl",
        "penguin",  "fish",   "ladybug",    "butterfly", "car",        "bus",     "rocket", "boat", "plane",
        "apple",    "banana", "strawberry", "cherries",  "watermelon", "rainbow", "heart"};
    return names;
}

void buildStickerScene(Scene& s) {
    Engine& e = s.engine();
    SceneObject& page = kit::background(s, "sprites/backgrounds/sticker");
    // The sheet of new stickers lies over the book, the four on it over everything else.
    SceneObject& sheet = kit::picture(s, {.name = "StickerSheet",
                                          .sprite = "sprites/stickers/sheet",
                                          .at = {1.5f, -3.0f, 0},
                                          .height = 2.5f,
                                          .order = kit::kPicture + 5,
                                          .width = 8.6f});

    // The template of every sticker, hidden: the book shows only its copies. They are drawn at the
    // pictures' own size: unscaled, a full book draws quickly even in software.
    SceneObject& templ = s.create("Sticker");
    templ.add<SpriteRenderer>(nullptr, kit::kPicture);
    templ.add<DragScript>().liftOrder = kit::kFlying;
    templ.setActive(false);
    // The stickers of earlier visits, painted once over the page as one picture: a book of
    // thousands costs a frame no more than an empty one. Nothing may be drawn between the page and
    // this layer, which covers the whole screen.
    auto& restored = s.create("RestoredStickers").add<SpriteLayer>();
    restored.order = kit::kPicture;
    restored.base = page.get<SpriteRenderer>();

    SceneObject& mascot = kit::mascot(s, "Mascot", {-6.6f, -2.55f, 0}, 3.6f);
    mascot.add<CharacterController>();
    mascot.get<SpriteRenderer>()->order = kit::kFlying + 2;  // the bear stands in front of the book

    SceneObject& fx = s.create("AudioFx");
    fx.add<AudioSource>();
    fx.add<AudioFx>();

    auto& nav = s.create("SceneControl").add<UIButtonScenes>();
    kit::homeButton(s, nav);

    auto& book = s.create("StickerController").add<StickerController>();
    for (const std::string& name : stickerNames())
        book.stickerObjects.push_back(kit::sprite(e, "sprites/stickers/" + name));
    book.stickerPrefab = &templ;
    book.character = &mascot;
    book.sheet = &sheet;
    book.restoredLayer = &restored;
    book.choiceOrder = kit::kPicture + 6;

    addRewardBurst(s);
}

}  // namespace tl
