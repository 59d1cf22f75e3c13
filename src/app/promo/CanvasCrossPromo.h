#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"
#include "engine/net/HttpFetch.h"
#include "engine/render/Sprite.h"

namespace tl {

class Image;
class SceneObject;
class TextLabel;

// The maker's other apps: fetches the promo feed, keeps it and its 31 images on the device
// (checking for a newer feed version beside), and offers a panel of them once every image is
// present. A press on an app asks the parent gate, and only an approved one opens its store link.
class CanvasCrossPromo : public ComponentOf<CanvasCrossPromo> {
  public:
    static constexpr int kImages = 31;
    static constexpr int kSlots = 32;  // the last one stays empty
    static constexpr int kTiles = 12;
    // The feed's name key of image k is kImageKeys[k - 1].
    static const std::array<const char*, kImages> kImageKeys;
    static constexpr const char* kFeedFile = "crosspromo.json";
    static constexpr const char* kVersionKey = "jsonversion";
    // Pause before the load starts again after a failed image: doubles after each failure.
    static constexpr double kFirstRetryPause = 5.0;
    static constexpr double kLongestRetryPause = 600.0;
    // Decoding time a frame gives the cached pictures; the rest wait for the next frame.
    static constexpr double kDecodeBudgetMs = 20.0;

    // The feed and its cache.
    std::string JsonString;
    nlohmann::json itemData;
    std::array<SurfacePtr, kSlots> UIObj;
    std::array<std::string, kSlots> AppName;
    std::string url;
    std::string AppID;
    std::string jsonVersion;
    std::string saveImage;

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

    // What the feed and each image may take; the defaults suit a phone.
    FetchLimits feedLimits = defaultFeedLimits();
    FetchLimits imageLimits;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    // The member `type` of the feed's section `name`, as text; nullopt when the section is missing
    // or empty, or the member is missing or not a string.
    std::optional<std::string> getItem(const std::string& name, const std::string& type) const;

    Routine OnCheckUpdate();
    Routine OnStart();
    void OnDoneDownloadJson();
    Routine btn(int num, int numUI);

    void startShowing();
    void OnDestroyClose();
    void pressBtnLink(int num);
    void OnGoToLink(const BusMessage& message);

    // The cache file of an image: AppID, name and version made safe for a file name.
    std::string imageFile(const std::string& name, const std::string& version) const;
    double retryPause() const { return retryPause_; }

  private:
    static FetchLimits defaultFeedLimits();
    // The feed's version text, if the text is a feed at all.
    static std::optional<std::string> feedVersion(const nlohmann::json& feed);
    std::optional<std::string> acceptedFeedVersion(const HttpFetch& feed);
    static nlohmann::json parseFeed(const std::string& text);
    std::shared_ptr<HttpFetch> fetch(const std::string& address, const FetchLimits& limits);
    bool store(const std::string& fileName, std::string_view bytes, bool durable);
    bool cachedFeedParses() const;
    void restartLoad();
    Routine OnStartAfter(double seconds);
    void fill();
    void checkReady();
    bool hasDecodeTime();
    SurfacePtr decodeTimed(const std::string& bytes, std::string* error);

    double retryPause_ = kFirstRetryPause;
    long budgetFrame_ = -1;
    double decodeMsThisFrame_ = 0.0;
};

}  // namespace tl
