#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"
#include "engine/render/Sprite.h"

namespace tl {

class Animator;
class SceneObject;
class StickerOffer;

// The sticker book: offers four stickers, restores every sticker placed on earlier visits and
// records each new placement, then returns to the level screen. One per visit.
class StickerController : public ComponentOf<StickerController>, public SingleInstance<StickerController> {
  public:
    // PrefStore keys of the book.
    static constexpr const char* kCountKey = "numberOfStickers";
    static std::string spriteKey(int i) { return "savedStickerListNumber" + std::to_string(i); }
    static std::string positionKey(int i, char axis) { return "savedSticker" + std::to_string(i) + axis; }
    static constexpr Vec3 kChoiceSpots[4] = {{-1.5f, -3, 0}, {0.5f, -3, 0}, {2.5f, -3, 0}, {4.5f, -3, 0}};

    int numberOfStickers = 0;
    std::vector<SpriteRef> stickerObjects;  // a sticker's identity is its index here
    SceneObject* stickerPrefab = nullptr;   // inactive template: sprite, DragScript, hit area
    SceneObject* character = nullptr;       // the mascot, with "Idle" and "Yes"
    Animator* anim = nullptr;
    // Scene content beyond the book itself: the sheet the choices lie on, put away at the first
    // release so the whole book shows; and the draw order of the choices (0: the template's).
    SceneObject* sheet = nullptr;
    int choiceOrder = 0;
    StickerOffer* offer = nullptr;  // the offered stickers' look and the hint (scene content)

    void onCreate() override;
    void onStart() override;

    void loadSavedSticker();
    void newSaveSticker(SceneObject& sticker);
    // A sticker taken up by the child (before its drag and release).
    void pickUp(SceneObject& sticker);

  private:
    void setupStickersChoices();
    SceneObject& copySticker(const Vec3& at, int spriteIndex);
    Routine IdleStats();
};

}  // namespace tl
