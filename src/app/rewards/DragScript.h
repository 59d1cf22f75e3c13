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
    // on every visit (the sheet of new stickers, the bear, the house button): it is pushed out over
    // the nearest side that does not lie on the screen's edge, so what is put in the book is never
    // hidden under them (nor takes the presses meant for a button). Scene content.
    std::vector<WorldRect> keepOut;
    // How far the finger must move from where it went down before the sticker follows (world
    // units; a few millimetres on a phone): a finger resting on a sticker, which a touch screen
    // still reports as small moves, is a tap and leaves it where it lies.
    float slop = 0.3f;

    bool wantsPointer() const override { return draggable; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void describe(nlohmann::json& j) const override;

    // Where a sticker may stand: its centre stays on the screen, so it can never be lost off an edge.
    static Vec3 keepOnScreen(const Vec3& p);
    // `p` pushed out of every rectangle of `keepOut`.
    Vec3 keepClear(Vec3 p) const;
    bool dragging() const { return dragging_; }

  private:
    Vec3 pressedAt_;  // the pointer's world point at the press
    bool dragging_ = false;
};

}  // namespace tl
