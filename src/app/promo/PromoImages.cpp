/*
 * Moves each picture from its feed entry into a slot of UIObj in steps the caller drives: source()
 * tells where it comes from, startCached() or startDownload() hands the decoder a job, hasTurn()
 * is asked until it grants a turn, and takeCached() or takeDownload() collects the result.
 * pending_ holds a slot's job and pendingFile_ its file name, under the same index as UIObj and
 * AppName. setUp() has to run before a decode starts, because decoder_ is null until then.
 */
#include "app/promo/PromoImages.h"

#include <algorithm>

#include "app/promo/PromoFeed.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"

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

void PromoImages::setUp(Log& log, fs::path dir, std::string appId, ImageDecoder& decoder) {
    log_ = &log;
    decoder_ = &decoder;
    dir_ = std::move(dir);
    appId_ = std::move(appId);
}

// Drops the jobs still pending along with the pictures, so a later take() of such a slot finds no
// job. pendingFile_ may stay as it is, since each start writes it anew.
void PromoImages::clear() {
    UIObj.fill(nullptr);
    AppName.fill("");
    pending_.fill(nullptr);
}

bool PromoImages::complete() const {
    // Stops at kImages, not at the array's end: the spare last slot is null and would keep this
    // false forever.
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
    // Slots count from 0 but the feed's keys from 1, so slot 4 reads "image5DownloadURL". The
    // address is looked up for a cached picture too, so it is at hand if the cache file turns out
    // not to decode.
    s.address = feed.getItem(appId_, "image" + std::to_string(slot + 1) + "DownloadURL");
    return s;
}

void PromoImages::startCached(int slot, const std::string& file) {
    const auto k = static_cast<size_t>(slot);
    pendingFile_[k] = file;
    pending_[k] = decoder_->decode(ImageDecoder::Request::ofFile(dir_ / file, limits.image));
}

void PromoImages::startDownload(int slot, const std::string& file, std::string body) {
    const auto k = static_cast<size_t>(slot);
    pendingFile_[k] = file;
    pending_[k] =
        decoder_->decode(ImageDecoder::Request::ofBytes(std::move(body), limits.image, dir_ / file));
}

bool PromoImages::hasTurn(int slot, long frame) {
    const auto& job = pending_[static_cast<size_t>(slot)];
    // The first question in a new frame resets the count, so no call is needed at the start of a
    // frame. With 31 decodes done at once, one frame grants 16 turns and the next the other 15.
    if (frame != turnsFrame_) {
        turnsFrame_ = frame;
        turnsTaken_ = 0;
    }
    // A job still running is refused without using up a turn. A slot with no job counts as done,
    // and its take() then reports that no picture was asked for.
    if (turnsTaken_ >= kTakenPerFrame || (job && !job->done())) return false;
    ++turnsTaken_;
    return true;
}

ImageDecoder::Result PromoImages::take(int slot) {
    auto& job = pending_[static_cast<size_t>(slot)];
    if (!job) return {nullptr, "no picture asked for", "", {}};
    ImageDecoder::Result r = job->take();
    // Letting go of the job makes the result a one-time thing: a second take() of the slot gets
    // the error result above.
    job = nullptr;
    return r;
}

bool PromoImages::takeCached(int slot) {
    ImageDecoder::Result r = take(slot);
    if (!r.picture) {
        log("promo: cached image unreadable, fetching it again " + pendingFile_[static_cast<size_t>(slot)]);
        return false;
    }
    UIObj[static_cast<size_t>(slot)] = std::move(r.picture);
    return true;
}

std::string PromoImages::takeDownload(int slot) {
    ImageDecoder::Result r = take(slot);
    if (!r.picture) return r.error;
    UIObj[static_cast<size_t>(slot)] = std::move(r.picture);
    // A failed cache write is only logged; the picture is already in its slot, so the download
    // still counts as a success.
    if (!r.keepError.empty()) log("promo: " + r.keepError);
    return "";
}

void PromoImages::log(const std::string& text) const {
    if (log_) log_->write(text);
}

}  // namespace tl
