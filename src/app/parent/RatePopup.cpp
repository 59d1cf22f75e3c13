/*
 * Shows the rating panel on request, remembers the tapped star and turns it into a request to the
 * parent gate. Star numbers count from 0, so rateNum is one less than the stars shown.
 */
#include "app/parent/RatePopup.h"

#include <string>

#include "app/contracts/Messages.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

void RatePopup::onCreate() {
    if (RateUsPanel) RateUsPanel->setActive(false);
}

void RatePopup::onEnable() {
    subscribe<&RatePopup::OnShowRatePopup>(msg::RateUsPopup);
}

void RatePopup::OnShowRatePopup(const BusMessage&) {
    if (RateUsPanel) RateUsPanel->setActive(true);
    engine().bus().publish(this, msg::ParentGateHide, 0);
}

void RatePopup::goRateStar(int numStar) {
    if (numStar >= 0 && numStar <= 4) {
        // Fills up to and including the tapped star: 2 fills indexes 0, 1 and 2, which is three
        // stars.
        for (size_t i = 0; i < stars.size(); ++i) {
            auto* image = stars[i] ? stars[i]->get<SpriteRenderer>() : nullptr;
            if (image) image->sprite = static_cast<int>(i) <= numStar ? fillStar : emptyStar;
        }
    }
    rateNum = numStar;
}

// rateNum starts at 0, so pressing the button before choosing a star asks for the feedback mail.
void RatePopup::RateBtn() {
    if (rateNum >= 0 && rateNum <= 2)
        engine().bus().publish(this, msg::ParentGate, std::string("CONTACTUS"));
    else if (rateNum == 3 || rateNum == 4)
        engine().bus().publish(this, msg::ParentGate, std::string("RATING"));
}

void RatePopup::hideRatePopup() {
    if (RateUsPanel) RateUsPanel->setActive(false);
}

}  // namespace tl
