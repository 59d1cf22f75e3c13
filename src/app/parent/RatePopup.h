#pragma once

#include <vector>

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace tl {

class SceneObject;

// A five-star rating prompt for the grown-up: four or five stars ask the gate for the store
// page, fewer for the feedback mail. It never opens a link itself.
class RatePopup : public ComponentOf<RatePopup> {
  public:
    SceneObject* RateUsPanel = nullptr;
    std::vector<SceneObject*> stars;  // left to right, five, each with an Image
    SpriteRef fillStar;
    SpriteRef emptyStar;
    int rateNum = 0;

    void onCreate() override;
    void onEnable() override;

    void OnShowRatePopup(const BusMessage& message);
    void goRateStar(int numStar);
    void RateBtn();
    void hideRatePopup();
};

}  // namespace tl
