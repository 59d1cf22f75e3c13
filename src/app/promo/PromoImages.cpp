#include "app/promo/PromoImages.h"

#include <algorithm>
#include <chrono>

#include "app/promo/PromoFeed.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"

namespace tl {

namespace fs = std::filesystem;

const std::array<const char*, PromoImages::kImages> PromoImages::kImageKeys = {
    "image1Background", "image2Header",   "image3CloseButton", "image4app1",    "image5DownloadButton",
    "image6MidBanner",  "image7MidTitle", "image8GameBg",      "image9app2",    "image10GameBg",
    "image11app3",      "image12GameBg",  "image13app4",       "image14GameBg", "image15app5",
    "image16GameBg",    "image17app6",    "image18GameBg",     "image19app7",   "image20GameBg",
    "image21app8",      "image22GameBg",  "image23app9",       "image24GameBg", "image25app10",
    "image26GameBg",    "image27app11",   "image28GameBg",     "image29app12",  "image30GameBg",
    "image31app13"};

double PromoImages::steadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void PromoImages::setUp(Log& log, fs::path dir, std::string appId) {
    log_ = &log;
    dir_ = std::move(dir);
    appId_ = std::move(appId);
}

void PromoImages::clear() {
    UIObj.fill(nullptr);
    AppName.fill("");
}

bool PromoImages::complete() const {
    return std::all_of(UIObj.begin(), UIObj.begin() + kImages,
                       [](const SurfacePtr& p) { return p != nullptr; });
}

std::string PromoImages::imageFile(const std::string& appId, const std::string& name,
                                   const std::string& version) {
    return safeFileNamePart(appId) + "_" + safeFileNamePart(name) + "_v" + safeFileNamePart(version) + ".png";
}

PromoImages::Source PromoImages::source(const Feed& feed, int slot) {
    Source s;
    const auto name = feed.getItem(appId_, kImageKeys[static_cast<size_t>(slot)]);
    if (!name) return s;
    s.named = true;
    AppName[static_cast<size_t>(slot)] = *name;
    // The name keeps the version of the feed this picture belongs to, even if a newer feed is
    // kept while the download runs.
    s.file = imageFile(appId_, *name, feed.version);
    s.cached = fs::exists(dir_ / s.file);
    s.address = feed.getItem(appId_, "image" + std::to_string(slot + 1) + "DownloadURL");
    return s;
}

bool PromoImages::hasDecodeTime(long frame) {
    if (frame != budgetFrame_) {
        budgetFrame_ = frame;
        spentMs_ = 0.0;
    }
    return spentMs_ < kDecodeBudgetMs;
}

SurfacePtr PromoImages::decodeTimed(const std::string& bytes, std::string* error) {
    const double start = clockMs();
    SurfacePtr picture = ImageCodec::decode(bytes, error, limits.image);
    spentMs_ += clockMs() - start;
    return picture;
}

bool PromoImages::takeCached(int slot, const std::string& file) {
    std::string error;
    const auto bytes = readWholeFile(dir_ / file);
    SurfacePtr picture = bytes ? decodeTimed(*bytes, &error) : nullptr;
    if (!picture) {
        log("promo: cached image unreadable, fetching it again " + file);
        return false;
    }
    UIObj[static_cast<size_t>(slot)] = std::move(picture);
    return true;
}

std::string PromoImages::takeDownload(int slot, const std::string& file, const std::string& body) {
    std::string error;
    SurfacePtr picture = decodeTimed(body, &error);
    if (!picture) return error;
    UIObj[static_cast<size_t>(slot)] = picture;
    // A damaged file fails to decode and is fetched again, so the write need not wait for the
    // disk. A PNG that decoded within the limits is kept as it came: encoding the same pixels
    // again would only cost frame time.
    if (ImageCodec::sniff(body) == ImageCodec::Format::Png) {
        store(file, body);
        return "";
    }
    std::string why;
    const double start = clockMs();
    const auto png = ImageCodec::encodePng(*picture, &why);
    spentMs_ += clockMs() - start;
    if (png)
        store(file, *png);
    else
        log("promo: " + why);
    return "";
}

void PromoImages::log(const std::string& text) const {
    if (log_) log_->write(text);
}

void PromoImages::store(const std::string& file, std::string_view bytes) {
    std::string error;
    if (!writeFileAtomically(dir_ / file, bytes, &error, Durability::DataDir)) log("promo: " + error);
}

}  // namespace tl
