#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace tl {

class SceneObject;

// The set's progress for a child who cannot read "3/5": a row of stars, one filled for each right
// answer, each new one with a small pop.
class ProgressStars : public ComponentOf<ProgressStars> {
  public:
    std::vector<SceneObject*> stars;  // in filling order
    SpriteRef emptyStar, fullStar;
    float popFrom = 0.4f;      // a new star grows from this scale...
    float popSeconds = 0.45f;  // ...past its size and back, over this long

    // Shows `count` filled stars; those that were empty until now pop.
    void show(int count);
    int filled() const { return filled_; }

    void remap(const CloneMap& map) override;

  private:
    int filled_ = 0;
};

}  // namespace tl
