#include "app/rewards/StickerController.h"

#include <array>

#include "app/contracts/Messages.h"
#include "app/contracts/SceneNames.h"
#include "app/rewards/DragScript.h"
#include "app/rewards/StickerOffer.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/PrefStore.h"

namespace tl {

void StickerController::onCreate() {
    claimInstance(*this, Keep::WithScene);
}

void StickerController::onStart() {
    engine().log("stickers started");
    PrefStore* prefs = engine().service<PrefStore>();
    numberOfStickers = prefs ? prefs->getInt(kCountKey, 0) : 0;
    engine().log(std::to_string(numberOfStickers));
    setupStickersChoices();
    loadSavedSticker();
    if (character) anim = character->get<Animator>();
    if (anim) anim->play(Animator::kIdle);
}

SceneObject& StickerController::copySticker(const Vec3& at, int spriteIndex) {
    SceneObject& copy = engine().scenes().instantiate(*stickerPrefab);
    copy.setPosition(at);
    copy.setLocalScale(Vec3::one());
    if (auto* r = copy.get<SpriteRenderer>()) r->sprite = stickerObjects[static_cast<size_t>(spriteIndex)];
    copy.setActive(true);  // the template itself stays hidden
    return copy;
}

void StickerController::setupStickersChoices() {
    if (!stickerPrefab) return;
    const int n = static_cast<int>(stickerObjects.size());
    // Index 0 is never offered. With fewer than four others to choose from, the draw could never
    // end, so then the book offers only as many as there are.
    const int choices = std::min(4, n - 1);
    if (choices <= 0) return;
    engine().random().seed(engine().clock().seedTicks());
    std::array<int, 4> drawn{};
    for (;;) {
        for (int k = 0; k < choices; ++k) drawn[static_cast<size_t>(k)] = engine().random().range(1, n);
        bool distinct = true;
        for (int a = 0; a < choices; ++a)
            for (int b = a + 1; b < choices; ++b) distinct = distinct && drawn[size_t(a)] != drawn[size_t(b)];
        if (distinct) break;
    }
    std::vector<SceneObject*> offered;
    for (int k = 0; k < choices; ++k) {
        const int index = drawn[static_cast<size_t>(k)];
        SceneObject& s = copySticker(kChoiceSpots[k], index);
        s.setName("sticker" + std::to_string(k + 1));
        if (auto* drag = s.get<DragScript>()) drag->spriteNumber = index;
        // However full the book, the new stickers lie on top of it.
        if (auto* r = s.get<SpriteRenderer>(); r && choiceOrder != 0) r->order = choiceOrder;
        offered.push_back(&s);
    }
    if (offer) offer->offer(offered);
}

void StickerController::loadSavedSticker() {
    if (!stickerPrefab) return;
    PrefStore* prefs = engine().service<PrefStore>();
    if (!prefs) return;
    const int n = static_cast<int>(stickerObjects.size());
    int skipped = 0, firstSkipped = 0, firstIndex = 0;
    for (int i = 1; i <= numberOfStickers; ++i) {
        const int index = prefs->getInt(spriteKey(i), 0);
        const Vec3 at{prefs->getFloat(positionKey(i, 'x'), 0.0f), prefs->getFloat(positionKey(i, 'y'), 0.0f),
                      prefs->getFloat(positionKey(i, 'z'), 0.0f)};
        if (index < 0 || index >= n) {
            if (skipped++ == 0) {
                firstSkipped = i;
                firstIndex = index;
            }
            continue;
        }
        SceneObject& s = copySticker(at, index);
        if (auto* drag = s.get<DragScript>()) drag->draggable = false;
    }
    // One line for the whole book, however many records point past the sticker list.
    if (skipped > 0)
        engine().log("skipped " + std::to_string(skipped) +
                     " saved sticker(s) with no picture (first: record " + std::to_string(firstSkipped) +
                     ", sprite index " + std::to_string(firstIndex) + ")");
}

void StickerController::newSaveSticker(SceneObject& sticker) {
    const auto* drag = sticker.get<DragScript>();
    const int index = drag ? drag->spriteNumber : 0;
    engine().log(std::to_string(index));
    const Vec3 at = sticker.position();
    int n = numberOfStickers + 1;
    // The count and the record it points at are written together or not at all. The number is
    // claimed from the count as it stands inside the transaction, which holds the store's write
    // lock: another copy of the game on the same data may have placed stickers since this visit
    // began, and its records must not be written over.
    bool saved = false;
    if (PrefStore* prefs = engine().service<PrefStore>()) {
        saved = prefs->transaction([&] {
            n = prefs->getInt(kCountKey, 0) + 1;
            prefs->setInt(kCountKey, n);
            prefs->setInt(spriteKey(n), index);
            prefs->setFloat(positionKey(n, 'x'), at.x);
            prefs->setFloat(positionKey(n, 'y'), at.y);
            prefs->setFloat(positionKey(n, 'z'), at.z);
        });
    }
    if (saved)
        numberOfStickers = n;
    else
        engine().warn("sticker not saved");
    if (sheet) sheet->setActive(false);
    if (offer) offer->placed(sticker);
    engine().bus().publish(this, msg::OnParticle, at);
    engine().bus().publish(this, msg::OnCorrect, 1);
    if (anim) anim->play("Yes");
    startRoutine(IdleStats());
}

void StickerController::pickUp(SceneObject& sticker) {
    if (offer) offer->pickedUp(sticker);
}

Routine StickerController::IdleStats() {
    co_await waitSeconds(3);
    engine().scenes().load(scene::LevelScreen);
}

}  // namespace tl
