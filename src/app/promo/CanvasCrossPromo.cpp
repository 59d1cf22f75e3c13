#include "app/promo/CanvasCrossPromo.h"

#include "app/contracts/Messages.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/base/Files.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/LinkOpener.h"
#include "engine/render/Image.h"
#include "engine/render/TextLabel.h"
#include "engine/store/PrefStore.h"

namespace tl {

const std::array<const char*, CanvasCrossPromo::kImages> CanvasCrossPromo::kImageKeys = {
    "image1Background", "image2Header",   "image3CloseButton", "image4app1",    "image5DownloadButton",
    "image6MidBanner",  "image7MidTitle", "image8GameBg",      "image9app2",    "image10GameBg",
    "image11app3",      "image12GameBg",  "image13app4",       "image14GameBg", "image15app5",
    "image16GameBg",    "image17app6",    "image18GameBg",     "image19app7",   "image20GameBg",
    "image21app8",      "image22GameBg",  "image23app9",       "image24GameBg", "image25app10",
    "image26GameBg",    "image27app11",   "image28GameBg",     "image29app12",  "image30GameBg",
    "image31app13"};

namespace {

namespace fs = std::filesystem;

std::string versionText(const nlohmann::json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

FetchLimits CanvasCrossPromo::defaultFeedLimits() {
    FetchLimits l;
    l.totalTimeoutMs = 30'000;
    l.maxBodyBytes = 1u << 20;
    return l;
}

nlohmann::json CanvasCrossPromo::parseFeed(const std::string& text) {
    return nlohmann::json::parse(text, nullptr, false);
}

std::optional<std::string> CanvasCrossPromo::feedVersion(const nlohmann::json& feed) {
    if (!feed.is_object()) return std::nullopt;
    auto it = feed.find("lastNetworkUpdate");
    if (it == feed.end() || !(it->is_string() || it->is_number())) return std::nullopt;
    return versionText(*it);
}

void CanvasCrossPromo::onCreate() {
    subscribe<&CanvasCrossPromo::OnGoToLink>(msg::OnGoToLink);
}

void CanvasCrossPromo::onStart() {
    if (CrossPromoCanvas) CrossPromoCanvas->setActive(false);
    if (btnReady) btnReady->setActive(false);
    UIObj.fill(nullptr);
    AppName.fill("");
    IsReady = false;
    const fs::path dataDir = engine().options().dataDir;
    saveImage = dataDir.string() + "/";
    // No address, no panel: nothing is read from an earlier cache and no host is contacted.
    // Without a data folder there is nowhere to keep the feed.
    if (url.empty() || dataDir.empty()) return;
    startRoutine(OnCheckUpdate());
    startRoutine(OnStart());
}

std::shared_ptr<HttpFetch> CanvasCrossPromo::fetch(const std::string& address, const FetchLimits& limits) {
    return HttpClient::install(engine()).get(address, limits);
}

bool CanvasCrossPromo::store(const std::string& fileName, std::string_view bytes, bool durable) {
    std::string error;
    if (writeFileAtomically(saveImage + fileName, bytes, &error,
                            durable ? Durability::Disk : Durability::DataDir))
        return true;
    engine().log("promo: " + error);
    return false;
}

// The version of a fetched feed that answered and parses; otherwise one log line and nothing.
std::optional<std::string> CanvasCrossPromo::acceptedFeedVersion(const HttpFetch& feed) {
    if (!feed.error().empty()) {
        engine().log("promo feed: " + feed.error() + " " + url);
        return std::nullopt;
    }
    auto version = feedVersion(parseFeed(feed.text()));
    if (!version) engine().log("promo feed: not a feed " + url);
    return version;
}

Routine CanvasCrossPromo::OnCheckUpdate() {
    auto feed = fetch(url, feedLimits);
    co_await untilDone(*feed);
    const auto version = acceptedFeedVersion(*feed);
    if (!version) co_return;
    jsonVersion = *version;
    PrefStore* prefs = engine().service<PrefStore>();
    if (!prefs) co_return;
    // A damaged cached feed is replaced even when the version is the same, or it would keep the
    // panel away until the maker publishes a new version.
    if (prefs->getString(kVersionKey) == jsonVersion && cachedFeedParses()) co_return;
    // The file first: a version stored beside an old file would hide the new feed for good.
    if (!store(kFeedFile, feed->text(), true)) co_return;
    prefs->setString(kVersionKey, jsonVersion);
    JsonString = feed->text();
}

Routine CanvasCrossPromo::OnStart() {
    const fs::path cached = saveImage + kFeedFile;
    if (fs::exists(cached)) {
        const auto text = readWholeFile(cached);
        if (!text) co_return;
        JsonString = *text;
        const auto version = feedVersion(parseFeed(JsonString));
        if (!version) co_return;  // stays until the version check stores a feed that parses
        jsonVersion = *version;
        OnDoneDownloadJson();
        co_return;
    }
    auto feed = fetch(url, feedLimits);
    co_await untilDone(*feed);
    if (feed->progress() < 1.0f) co_return;
    const auto version = acceptedFeedVersion(*feed);
    if (!version) co_return;
    JsonString = feed->text();
    jsonVersion = *version;
    store(kFeedFile, JsonString, true);
    OnDoneDownloadJson();
}

bool CanvasCrossPromo::cachedFeedParses() const {
    const auto text = readWholeFile(saveImage + kFeedFile);
    return text && feedVersion(parseFeed(*text)).has_value();
}

void CanvasCrossPromo::OnDoneDownloadJson() {
    itemData = parseFeed(JsonString);
    for (int s = 0; s < kImages; ++s) startRoutine(btn(s, s + 1));
}

std::optional<std::string> CanvasCrossPromo::getItem(const std::string& name, const std::string& type) const {
    if (!itemData.is_object()) return std::nullopt;
    auto section = itemData.find(name);
    if (section == itemData.end() || !section->is_object() || section->empty()) return std::nullopt;
    auto member = section->find(type);
    if (member == section->end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

std::string CanvasCrossPromo::imageFile(const std::string& name, const std::string& version) const {
    return safeFileNamePart(AppID) + "_" + safeFileNamePart(name) + "_v" + safeFileNamePart(version) + ".png";
}

Routine CanvasCrossPromo::btn(int num, int numUI) {
    const auto s = static_cast<size_t>(num);
    const auto name = getItem(AppID, kImageKeys[static_cast<size_t>(numUI - 1)]);
    if (!name) co_return;
    AppName[s] = *name;
    // The name keeps the version of the feed this image belongs to, even if the version check
    // moves jsonVersion on while the download runs.
    const std::string file = imageFile(*name, jsonVersion);
    if (fs::exists(saveImage + file)) {
        co_await until([this] { return hasDecodeTime(); });
        std::string error;
        const auto bytes = readWholeFile(saveImage + file);
        SurfacePtr texture = bytes ? decodeTimed(*bytes, &error) : nullptr;
        if (texture) {
            UIObj[s] = texture;
            co_return;
        }
        engine().log("promo: cached image unreadable, fetching it again " + file);
    }
    const auto address = getItem(AppID, "image" + std::to_string(numUI) + "DownloadURL");
    if (!address) co_return;
    auto image = fetch(*address, imageLimits);
    co_await untilDone(*image);
    if (image->progress() < 1.0f) co_return;
    std::string error = image->error();
    SurfacePtr texture = error.empty() ? image->image() : nullptr;
    if (error.empty() && !texture) error = image->imageError();
    if (error.empty()) {
        UIObj[s] = texture;
        // A damaged file fails to decode and is fetched again, so the write need not wait for the
        // disk. A PNG that decoded within the limits is kept as it came: encoding the same pixels
        // again would only cost the frame time.
        if (ImageCodec::sniff(image->text()) == ImageCodec::Format::Png) {
            store(file, image->text(), false);
            co_return;
        }
        std::string why;
        const auto png = ImageCodec::encodePng(*texture, &why);
        if (png)
            store(file, *png, false);
        else
            engine().log("promo: " + why);
        co_return;
    }
    engine().log(error + " " + AppID + " " + *address);
    restartLoad();
}

bool CanvasCrossPromo::hasDecodeTime() {
    if (engine().frame() != budgetFrame_) {
        budgetFrame_ = engine().frame();
        decodeMsThisFrame_ = 0.0;
    }
    return decodeMsThisFrame_ < kDecodeBudgetMs;
}

SurfacePtr CanvasCrossPromo::decodeTimed(const std::string& bytes, std::string* error) {
    const auto start = std::chrono::steady_clock::now();
    SurfacePtr texture = ImageCodec::decode(bytes, error, imageLimits.image);
    decodeMsThisFrame_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return texture;
}

void CanvasCrossPromo::restartLoad() {
    stopAllRoutines();
    startRoutine(OnStartAfter(retryPause_));
    retryPause_ = std::min(retryPause_ * 2, kLongestRetryPause);
}

Routine CanvasCrossPromo::OnStartAfter(double seconds) {
    co_await waitSeconds(seconds);
    startRoutine(OnStart());
}

void CanvasCrossPromo::onFrame() {
    fill();
    checkReady();
}

void CanvasCrossPromo::fill() {
    if (!IsReady || showing || !showBtn) return;
    auto give = [this](Image* target, size_t slot) {
        if (!target || !UIObj[slot]) return;
        const SDL_Surface& t = *UIObj[slot];
        target->sprite = std::make_shared<const Sprite>(Sprite{kImageKeys[slot], UIObj[slot], t.w, t.h});
    };
    Image* const fixed[] = {Background,      Header,    closebtn,     MainHeadline,
                            MainDownLoadBtn, WhiteLine, WhiteLineText};
    for (size_t slot = 0; slot < std::size(fixed); ++slot) give(fixed[slot], slot);
    for (size_t t = 0; t < kTiles; ++t) {
        give(Iconbg[t], 7 + 2 * t);
        give(Icon[t], 8 + 2 * t);
        if (IconName[t] && UIObj[8 + 2 * t]) IconName[t]->setText(AppName[8 + 2 * t]);
    }
    showing = true;
}

void CanvasCrossPromo::checkReady() {
    if (IsReady) return;
    if (!std::all_of(UIObj.begin(), UIObj.begin() + kImages,
                     [](const SurfacePtr& p) { return p != nullptr; }))
        return;
    IsReady = true;
    showing = false;
    retryPause_ = kFirstRetryPause;
    if (OnGplay && btnReady) btnReady->setActive(true);
}

void CanvasCrossPromo::startShowing() {
    showBtn = true;
    if (CrossPromoCanvas) CrossPromoCanvas->setActive(true);
}

void CanvasCrossPromo::OnDestroyClose() {
    showBtn = false;
    if (CrossPromoCanvas) CrossPromoCanvas->setActive(false);
}

void CanvasCrossPromo::pressBtnLink(int num) {
    const auto link = getItem(AppID, "image" + std::to_string(num) + "LinkURLGplay");
    if (!link) return;
    linktogo = *link;
    engine().log(linktogo);
    engine().bus().publish(this, msg::ParentGate, std::string("CROSSPROMO"));
}

void CanvasCrossPromo::OnGoToLink(const BusMessage&) {
    if (!linktogo.empty()) openLink(engine(), linktogo);
}

}  // namespace tl
