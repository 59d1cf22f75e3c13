/*
 * Watches for scene changes, counts sets in the current child's prefs and publishes the rate
 * prompt when due() agrees. The used flag is kept in the PrefStore service instead, so rated()
 * ends the offers whichever child is playing.
 */
#include "app/parent/RateOffer.h"

#include <iterator>

#include "app/contracts/Messages.h"
#include "app/family/Children.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"

namespace tl {

void RateOffer::onCreate() {
    claimInstance(*this, Keep::ForRun);
}

bool RateOffer::due() const {
    // Rated once is rated for the family; the sets and offers are counted per child.
    const PrefStore* family = engine().service<PrefStore>();
    if (!family || family->getInt(kUsedKey, 0) != 0) return false;
    const PrefStore* prefs = Children::currentPrefs(engine());
    if (!prefs) return false;
    const int offers = prefs->getInt(kOffersKey, 0);
    // With no offers made the bar is 3 sets, after one it is 10; at 2 the list is used up.
    if (offers < 0 || offers >= static_cast<int>(std::size(kOfferAfter))) return false;
    return prefs->getInt(kSetsKey, 0) >= kOfferAfter[offers];
}

void RateOffer::onFrame() {
    const Scene* scene = engine().scenes().current();
    if (!scene || scene->name() == lastScene_) return;
    lastScene_ = scene->name();
    PrefStore* prefs = Children::currentPrefs(engine());
    if (!prefs) return;
    if (lastScene_ == setScene) {
        prefs->setInt(kSetsKey, prefs->getInt(kSetsKey, 0) + 1);
    } else if (lastScene_ == offerScene && due()) {
        // Counted before the prompt is published, so the next visit does not repeat the same
        // offer.
        prefs->setInt(kOffersKey, prefs->getInt(kOffersKey, 0) + 1);
        engine().bus().publish(this, msg::RateUsPopup, 0);
    }
}

void RateOffer::rated() {
    if (PrefStore* prefs = engine().service<PrefStore>()) prefs->setInt(kUsedKey, 1);
}

}  // namespace tl
