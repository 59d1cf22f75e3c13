#pragma once

#include <string>

#include "app/contracts/SceneNames.h"
#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"

namespace tl {

// When the rate prompt is offered: rarely, to the grown-up, never during a question. A set counts
// as completed when the sticker scene opens; on the level screen that follows the third and the
// tenth completed set the prompt is shown once each, and never again once its rate button was
// used. Counts live in the PrefStore, so they carry across runs. One persistent instance.
class RateOffer : public ComponentOf<RateOffer>, public SingleInstance<RateOffer> {
  public:
    static constexpr const char* kSetsKey = "rateSetsDone";
    static constexpr const char* kOffersKey = "rateOffers";
    static constexpr const char* kUsedKey = "rateUsed";
    static constexpr int kOfferAfter[] = {3, 10};

    std::string setScene = scene::StickerScene;  // opening it completes a set
    std::string offerScene = scene::LevelScreen;

    void onCreate() override;
    void onFrame() override;
    // Bound to the prompt's rate button.
    void rated();
    // Whether the prompt is due now, by the saved counts.
    bool due() const;

  private:
    std::string lastScene_;
};

}  // namespace tl
