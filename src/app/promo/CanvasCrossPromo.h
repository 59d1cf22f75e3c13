#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/promo/PromoFeed.h"
#include "app/promo/PromoImages.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"
#include "engine/net/HttpFetch.h"

namespace tl {

class Image;
class SceneObject;
class TextLabel;

// The panel of the maker's other apps. Its timed routines wait on the network and hand over to
// the two plain parts: `PromoFeed` (the feed: fetched, version-checked, kept) and `PromoImages`
// (the 31 pictures: cached or downloaded, decoded off the frame thread). Once every picture is
// present a ready button offers the panel; a press on an app asks the parent gate, and only an
// approved one opens its store link.
class CanvasCrossPromo : public ComponentOf<CanvasCrossPromo> {
  public:
    static constexpr int kTiles = PromoImages::kTiles;
    // Pause before the load starts again after a failed image: doubles after each failure.
    static constexpr double kFirstRetryPause = 5.0;
    static constexpr double kLongestRetryPause = 600.0;

    // Set in the scene: the feed's address and this app's section of it.
    std::string url;
    std::string AppID;
    // What the feed and each image may take; the defaults suit a phone.
    FetchLimits feedLimits = PromoFeed::defaultLimits();
    FetchLimits imageLimits;

    // The panel, set in the scene.
    SceneObject* CrossPromoCanvas = nullptr;
    Image* Background = nullptr;
    Image* Header = nullptr;
    Image* closebtn = nullptr;
    Image* MainHeadline = nullptr;
    Image* MainDownLoadBtn = nullptr;
    Image* WhiteLine = nullptr;
    Image* WhiteLineText = nullptr;
    std::array<Image*, kTiles> Iconbg{};
    std::array<Image*, kTiles> Icon{};
    std::array<TextLabel*, kTiles> IconName{};
    bool showBtn = false;
    bool IsReady = false;
    bool showing = false;
    SceneObject* btnReady = nullptr;
    bool OnGplay = true;
    std::string linktogo;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    // The version check, the feed load and the routine of one image (slot `num`, image `numUI`).
    Routine OnCheckUpdate();
    Routine OnStart();
    void OnDoneDownloadJson(std::shared_ptr<const Feed> feed);
    Routine btn(int num, int numUI);

    void startShowing();
    void OnDestroyClose();
    void pressBtnLink(int num);
    void OnGoToLink(const BusMessage& message);

    PromoImages& images() { return images_; }
    const PromoImages& images() const { return images_; }
    double retryPause() const { return retryPause_; }

  private:
    std::shared_ptr<HttpFetch> fetch(const std::string& address, const FetchLimits& limits);
    void restartLoad();
    Routine OnStartAfter(double seconds);
    void fill();
    void checkReady();

    std::optional<PromoFeed> feed_;
    PromoImages images_;
    std::shared_ptr<const Feed> applied_;  // the feed the pictures come from, shared with feed_
    double retryPause_ = kFirstRetryPause;
};

}  // namespace tl
