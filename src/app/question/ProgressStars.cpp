/*
 * Fills the row of stars up to a count and animates just the ones added since the last call.
 */
#include "app/question/ProgressStars.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

void ProgressStars::show(int count) {
    count = std::clamp(count, 0, static_cast<int>(stars.size()));
    for (int k = 0; k < static_cast<int>(stars.size()); ++k) {
        SceneObject& star = *stars[static_cast<size_t>(k)];
        if (auto* r = star.get<SpriteRenderer>()) r->sprite = k < count ? fullStar : emptyStar;
        // Going from 2 to 3 stars pops index 2 alone. A lower count empties stars without
        // animation, and they pop again when refilled.
        if (k >= filled_ && k < count) {
            star.setLocalScale(Vec3::one() * popFrom);
            engine().tweener().scale(star, Vec3::one(), popSeconds).setEase(Ease::OutBack);
        }
    }
    filled_ = count;
}

void ProgressStars::remap(const CloneMap& map) {
    for (auto*& s : stars) s = map.map(s);
}

}  // namespace tl
