#pragma once

#include <vector>

#include "engine/base/Vec3.h"
#include "engine/core/Component.h"
#include "engine/core/Drawable.h"

namespace tl {

// Lets the child drag a sticker with a finger; a release (also without moving) hands it to the
// sticker book to be recorded.
class DragScript : public ComponentOf<DragScript> {
  public:
    Vec3 screenPoint;  // stays at zero: its depth is where the pointer meets the world
    Vec3 offset;       // sticker position minus the pointer's world point at the press
    int spriteNumber = 0;
    // Stickers from earlier visits are stuck in the book: they take no pointer at all.
    bool draggable = true;
    // The draw order a sticker takes when picked up, so it rides above its neighbours (0: unchanged).
    int liftOrder = 0;
    // Where a dragged sticker's centre may not stay, because something of the scene stands there
    // on every visit (the sheet of new stickers, the bear): it is pushed out over the nearest side
    // but the bottom, so what is put in the book is never hidden under them. Scene content.
    std::vector<WorldRect> keepOut;

    bool wantsPointer() const override { return draggable; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void describe(nlohmann::json& j) const override;

    // Where a sticker may stand: its centre stays on the screen, so it can never be lost off an edge.
    static Vec3 keepOnScreen(const Vec3& p);
    // `p` pushed out of every rectangle of `keepOut`.
    Vec3 keepClear(Vec3 p) const;
};

}  // namespace tl
