/*
 * Turns pointer events into the movement of one sticker and reports both ends of the gesture to
 * the sticker book. The press records the grab offset and the starting point that later drag
 * events rely on. Each drag past the slop moves the sticker, first out of the keep-out rectangles
 * and then onto the screen. The release passes the sticker to the book wherever it then lies.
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

Vec3 DragScript::keepClear(Vec3 p) const {
    // Rectangles are taken in list order, each tested against the point as the earlier ones left
    // it.
    for (const WorldRect& r : keepOut) {
        if (!r.contains(p)) continue;
        // A side on (or past) the screen's edge is no way out: the sticker would be lost there.
        constexpr float kNone = 1e9f;
        const float left = r.left > -kHalfWidth ? p.x - r.left : kNone;
        const float right = r.right < kHalfWidth ? r.right - p.x : kNone;
        const float up = r.top < kHalfHeight ? r.top - p.y : kNone;
        const float down = r.bottom > -kHalfHeight ? p.y - r.bottom : kNone;
        // With a rectangle from x -2 to 2 and y -5 to -2, the point (1, -3) gives left 3, right 1,
        // up 1 and no way down; up wins the tie, so y becomes -2.
        const float nearest = std::min({left, right, up, down});
        if (nearest >= kNone) continue;
        if (nearest == up)
            p.y = r.top;
        else if (nearest == down)
            p.y = r.bottom;
        else if (nearest == left)
            p.x = r.left;
        else
            p.x = r.right;
    }
    return p;
}

void DragScript::onPointerDown(const PointerEvent& e) {
    const Vec3 world{e.world.x, e.world.y, screenPoint.z};
    offset = object().position() - world;
    pressedAt_ = world;
    dragging_ = false;
    if (StickerController* book = StickerController::Instance()) book->pickUp(object());
    // Only ever raises the order, so a sticker already drawn higher keeps its place.
    if (auto* r = object().get<SpriteRenderer>(); r && liftOrder != 0)
        r->order = std::max(r->order, liftOrder);
}

void DragScript::onPointerDrag(const PointerEvent& e) {
    const Vec3 world{e.world.x, e.world.y, screenPoint.z};
    if (!dragging_) {
        const float dx = world.x - pressedAt_.x, dy = world.y - pressedAt_.y;
        // Squared lengths are compared: at slop 0.3, a move of (0.2, 0.2) gives 0.08 against 0.09
        // and is still a tap.
        if (dx * dx + dy * dy < slop * slop) return;
        dragging_ = true;
    }
    const Vec3 to = world + offset;
    // An orthographic camera: the sticker follows in x and y and keeps its own depth.
    object().setPosition(keepOnScreen(keepClear({to.x, to.y, object().position().z})));
}

void DragScript::onPointerUp(const PointerEvent&) {
    dragging_ = false;
    engine().log("sticker placed");
    if (StickerController* book = StickerController::Instance()) book->newSaveSticker(object());
}

void DragScript::describe(nlohmann::json& j) const {
    j["spriteNumber"] = spriteNumber;
}

}  // namespace tl
