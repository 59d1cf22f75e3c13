#pragma once

#include <vector>

#include "engine/base/Vec3.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Component.h"

namespace tl {

class SceneObject;

// How the sticker scene tells a child what to do and what is whose: the offered stickers sway
// gently on their sheet, a little larger than the ones stuck in the book, for as long as they are
// offered (the sheet stays while any is left on it, under the book's stickers); until
// the first sticker is picked up a hand (`hint`) shows the way, gliding from the first offered
// sticker up into the book. A sticker that is released is stuck: it stops swaying and lies flat.
// Both come in turns: one swing of each sticker, one after the other, and one glide of the hand,
// then all rest for `restSeconds`, and nothing on the sheet moves (nor is drawn again) meanwhile.
class StickerOffer : public ComponentOf<StickerOffer> {
  public:
    SceneObject* hint = nullptr;  // the hand, hidden at the first pick-up
    // A see-through copy of the first offered sticker that the hand carries into the book, so the
    // hand shows what it moves, not only where (a child of `hint`).
    SceneObject* ghost = nullptr;
    float ghostAlpha = 0.6f;
    SceneObject* sheet = nullptr;  // what the offered stickers lie on, put away with the last
    Vec3 page{-2.5f, 1.5f, 0};     // where the hand leads to
    float glideSeconds = 2.2f;     // one glide of the hand
    float offeredScale = 1.12f;    // an offered sticker's drawn size against a stuck one's
    float swayDegrees = 7.0f;
    float swaySeconds = 1.6f;                // one swing of a sticker, each a little after the one before
    float restSeconds = 3.0f;                // still, after the last sticker's swing and the hand's glide
    static constexpr float kRipple = 0.18f;  // of a swing, between one sticker's and the next's

    // One turn: the swings and the glide, then the rest.
    double turnSeconds() const;
    // The swings and the glide of a turn, before its rest.
    double movingSeconds() const;
    int stuckOrder = 0;  // draw order of a stuck sticker (the book's), set in the scene

    void offer(const std::vector<SceneObject*>& stickers);
    // A sticker picked up by the child: the hint has done its job.
    void pickedUp(SceneObject& sticker);
    // A released sticker is stuck in the book.
    void placed(SceneObject& sticker);
    bool offered(const SceneObject& sticker) const;

    void onFrame() override;
    void remap(const CloneMap& map) override;

  private:
    void moveHint(double t);
    // Seconds into the turn.
    double turnTime() const;

    std::vector<WeakRef<SceneObject>> offered_;
    double started_ = 0.0;
};

}  // namespace tl
