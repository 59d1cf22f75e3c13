/*
 * Moves a sticker with the pointer. The press records how far the sticker's centre lies from the
 * pointer and tells the sticker book, each drag adds that offset back and limits the result, and
 * the release hands the object to the book to be saved. Without a StickerController the sticker
 * still moves, but nothing is recorded.
 */
#include "app/rewards/DragScript.h"

#include <algorithm>

#include "app/rewards/StickerController.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

namespace {
// The visible world: half-height 5 on a 16:9 screen.
constexpr float kHalfWidth = 5.0f * 16.0f / 9.0f;
constexpr float kHalfHeight = 5.0f;
}  // namespace

Vec3 DragScript::keepOnScreen(const Vec3& p) {
    return {std::clamp(p.x, -kHalfWidth, kHalfWidth), std::clamp(p.y, -kHalfHeight, kHalfHeight), p.z};
}

// The nearest of the top, left and right sides is chosen, and a tie with the top goes to the top.
// A point 1 from the left, 2 from the right and 3 below the top moves to the left edge.
Vec3 DragScript::keepClear(Vec3 p) const {
    for (const WorldRect& r : keepOut) {
        if (!r.contains(p)) continue;
        const float left = p.x - r.left, right = r.right - p.x, up = r.top - p.y;
        if (up <= left && up <= right)
            p.y = r.top;
        else if (left < right)
            p.x = r.left;
        else
            p.x = r.right;
    }
    return p;
}

void DragScript::onPointerDown(const PointerEvent& e) {
    const Vec3 world{e.world.x, e.world.y, screenPoint.z};
    offset = object().position() - world;
    if (StickerController* book = StickerController::Instance()) book->pickUp(object());
    // The larger order is kept, so a sticker already drawn above liftOrder is not lowered by being
    // picked up.
    if (auto* r = object().get<SpriteRenderer>(); r && liftOrder != 0)
        r->order = std::max(r->order, liftOrder);
}

void DragScript::onPointerDrag(const PointerEvent& e) {
    const Vec3 world{e.world.x, e.world.y, screenPoint.z};
    // The screen limit is applied after the keep-out push, so it has the last word on the
    // position.
    const Vec3 to = world + offset;
    // An orthographic camera: the sticker follows in x and y and keeps its own depth.
    object().setPosition(keepOnScreen(keepClear({to.x, to.y, object().position().z})));
}

void DragScript::onPointerUp(const PointerEvent&) {
    engine().log("sticker placed");
    if (StickerController* book = StickerController::Instance()) book->newSaveSticker(object());
}

void DragScript::describe(nlohmann::json& j) const {
    j["spriteNumber"] = spriteNumber;
}

}  // namespace tl
