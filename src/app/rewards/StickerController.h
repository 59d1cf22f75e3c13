#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Drawable.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"
#include "engine/render/Sprite.h"

namespace tl {

class Animator;
class SceneObject;
class SpriteLayer;
class StickerOffer;

// The sticker book: offers four stickers, restores every sticker placed on earlier visits and
// records each new placement, then returns to the level screen. One per visit.
class StickerController : public ComponentOf<StickerController>, public SingleInstance<StickerController> {
  public:
    // PrefStore keys of the book.
    static constexpr const char* kCountKey = "numberOfStickers";
    // Beside the store: the stickers of earlier visits as last painted, for a quick start.
    static constexpr const char* kPaintedBookFile = "sticker-book.pixels";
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
    // Where the stickers of earlier visits are drawn, all as one picture; without it each is a copy
    // of the template of its own.
    SpriteLayer* restoredLayer = nullptr;

    // A restored sticker: its sprite index and where it was put.
    struct Restored {
        int sprite = 0;
        Vec3 at;
    };
    // The records of the book, read in one pass; `records[i - 1]` is record i.
    struct Records {
        int count = 0;  // the count when they were read
        std::vector<Restored> records;
    };
    StickerOffer* offer = nullptr;  // the offered stickers' look and the hint (scene content)

    void onCreate() override;
    void onStart() override;
    void describeCopies(const CopyVisit& visit) const override;

    void loadSavedSticker();
    void newSaveSticker(SceneObject& sticker);
    // The stickers of earlier visits shown in the layer, oldest first.
    const std::vector<Restored>& restored() const { return restored_; }

    // Starts reading the book on the engine's worker when the sticker scene is asked for (or
    // warmed ahead), so that building the scene finds it read.
    static void prepareBook(Engine& engine);
    // Takes one preference of the book into `into` (other keys are left alone).
    static void takeRecordKey(const std::string& key, const std::variant<int64_t, double, std::string>& value,
                              Records& into);
    // A sticker taken up by the child (before its drag and release).
    void pickUp(SceneObject& sticker);

  private:
    void setupStickersChoices();
    SceneObject& copySticker(const Vec3& at, int spriteIndex);
    Records readRecords();
    WorldRect restoredRect(const Restored& r) const;
    Routine IdleStats();

    std::vector<Restored> restored_;
};

}  // namespace tl
