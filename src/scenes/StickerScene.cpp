#include "scenes/StickerScene.h"

#include <algorithm>

#include "app/contracts/SceneNames.h"
#include "app/question/AudioFx.h"
#include "app/question/CharacterController.h"
#include "app/question/Poses.h"
#include "app/rewards/DragScript.h"
#include "app/rewards/StickerController.h"
#include "app/rewards/StickerOffer.h"
#include "app/shell/UIButtonScenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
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
    kit::background(s, "sprites/backgrounds/sticker");
    // Nothing covers a sticker stuck in the book: the sheet of new stickers and the bear stand
    // under the book's stickers; only the four offered ones (and one in the hand) lie over them.
    SceneObject& sheet = kit::picture(s, {.name = "StickerSheet",
                                          .sprite = "sprites/stickers/sheet",
                                          .at = {1.5f, -3.0f, 0},
                                          .height = 2.5f,
                                          .order = kit::kPicture - 2,
                                          .width = 8.6f});

    // The template of every sticker, hidden: the book shows only its copies. They are drawn at the
    // pictures' own size: unscaled, a full book draws quickly even in software.
    SceneObject& templ = s.create("Sticker");
    templ.add<SpriteRenderer>(nullptr, kit::kPicture);
    templ.add<DragScript>().liftOrder = kit::kFlying;
    templ.setActive(false);
    // The stickers of earlier visits, painted once as one picture: a book of thousands costs a
    // frame no more than an empty one.
    auto& restored = s.create("RestoredStickers").add<SpriteLayer>();
    restored.order = kit::kPicture;

    SceneObject& mascot = kit::mascot(s, "Mascot", {-6.6f, -2.55f, 0}, 3.6f);
    mascot.add<CharacterController>();
    mascot.get<SpriteRenderer>()->order = kit::kPicture - 1;  // on the page, under its stickers

    SceneObject& fx = s.create("AudioFx");
    fx.add<AudioSource>();
    fx.add<AudioFx>();

    auto& nav = s.create("SceneControl").add<UIButtonScenes>();
    SceneObject& home = kit::homeButton(s, nav);
    kit::rotateHint(s);

    auto& book = s.create("StickerController").add<StickerController>();
    for (const std::string& name : stickerNames())
        book.stickerObjects.push_back(kit::sprite(e, "sprites/stickers/" + name));
    book.stickerPrefab = &templ;
    book.restoredLayer = &restored;
    book.character = &mascot;
    book.choiceOrder = kit::kPicture + 6;

    // Until the first sticker is picked up, a hand shows how: from the sticker into the book.
    SceneObject& hand = kit::picture(s, {.name = "StickerHint",
                                         .sprite = "sprites/ui/hand",
                                         .at = StickerController::kChoiceSpots[0],
                                         .height = 1.7f,
                                         .order = kit::kUi});
    // A sticker is dragged clear of the sheet, the bear and the house button (a tap still leaves it
    // where it lies). Clear of the button means the whole sticker: its centre stays half a sticker
    // away, or it would hide under the button and the next press on it would go to the button.
    auto& drag = *templ.get<DragScript>();
    constexpr float kScreenBottom = -5.0f, kScreenTop = 5.0f, kScreenLeft = -5.0f * 16.0f / 9.0f,
                    kClear = 0.6f;
    if (auto r = sheet.get<SpriteRenderer>()->worldRect())
        drag.keepOut.push_back({r->left - kClear, kScreenBottom, r->right + kClear, r->top + kClear});
    if (auto r = mascot.get<SpriteRenderer>()->worldRect())
        drag.keepOut.push_back({kScreenLeft, kScreenBottom, r->right, r->top});
    float halfSticker = 0.0f;
    for (const SpriteRef& sticker : book.stickerObjects) {
        if (!sticker) continue;
        const auto [w, h] = SpriteRenderer::sizeFor(sticker, 0, 0);
        halfSticker = std::max({halfSticker, w / 2, h / 2});
    }
    if (auto r = home.get<SpriteRenderer>()->worldRect())
        drag.keepOut.push_back({kScreenLeft, r->bottom - halfSticker, r->right + halfSticker, kScreenTop});

    SceneObject& ghost = s.create("Ghost", &hand);
    auto& ghostPicture = ghost.add<SpriteRenderer>(nullptr, kit::kUi - 1);
    ghostPicture.color.a = 0;
    auto& offer = s.create("StickerOffer").add<StickerOffer>();
    offer.hint = &hand;
    offer.ghost = &ghost;
    offer.sheet = &sheet;
    offer.stuckOrder = kit::kPicture;
    // A turn lasts two of the mascot's breaths: the stickers swing and the hand glides while it
    // takes the first, and all rest together after.
    offer.restSeconds = static_cast<float>(2.0 * kIdlePeriod - offer.movingSeconds());
    book.offer = &offer;

    addRewardBurst(s);
}

}  // namespace tl
