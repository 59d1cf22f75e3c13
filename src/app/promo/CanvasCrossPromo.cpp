/*
 * Loads a feed of promotional pictures and shows them on a canvas once the set is complete.
 * onStart starts two routines: OnCheckUpdate compares the kept feed with the server's, and OnStart
 * applies the kept feed or fetches a first one. OnDoneDownloadJson then starts one btn routine per
 * picture, and checkReady sets IsReady when all are in. fill puts the pictures on the canvas from
 * onFrame, after startShowing has been called.
 */
#include "app/promo/CanvasCrossPromo.h"

#include "app/contracts/Messages.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/LinkOpener.h"
#include "engine/render/Image.h"
#include "engine/render/ImageDecoder.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/TextLabel.h"

namespace tl {

void CanvasCrossPromo::onCreate() {
    subscribe<&CanvasCrossPromo::OnGoToLink>(msg::OnGoToLink);
}

void CanvasCrossPromo::onStart() {
    if (CrossPromoCanvas) CrossPromoCanvas->setActive(false);
    if (btnReady) btnReady->setActive(false);
    IsReady = false;
    const std::filesystem::path dataDir = engine().options().dataDir;
    images_.setUp(engine().log(), dataDir, AppID, ImageDecoder::install(engine()));
    images_.limits = imageLimits;
    images_.clear();
    // No address, no panel: nothing is read from an earlier cache and no host is contacted.
    // Without a data folder there is nowhere to keep the feed.
    if (url.empty() || dataDir.empty()) return;
    feed_.emplace(dataDir, url, engine().log(), engine().service<PrefStore>());
    feed_->limits = feedLimits;
    startRoutine(OnCheckUpdate());
    startRoutine(OnStart());
}

std::shared_ptr<HttpFetch> CanvasCrossPromo::fetch(const std::string& address, const FetchLimits& limits) {
    return HttpClient::install(engine()).get(address, limits);
}

// Runs beside OnStart and does not apply what it finds, so the pictures being loaded stay those of
// the feed OnStart chose.
Routine CanvasCrossPromo::OnCheckUpdate() {
    auto fetched = feed_->fetch(HttpClient::install(engine()));
    co_await untilDone(*fetched);
    if (const auto feed = feed_->accept(*fetched)) feed_->check(feed, fetched->text());
}

Routine CanvasCrossPromo::OnStart() {
    if (feed_->kept()) {
        // A kept feed that cannot be read stays until the version check keeps one that can.
        if (const auto& kept = feed_->readKept()) OnDoneDownloadJson(kept);
        co_return;
    }
    auto fetched = feed_->fetch(HttpClient::install(engine()));
    co_await untilDone(*fetched);
    // A fetch that ended short of full progress is given up here, with nothing kept or applied.
    if (fetched->progress() < 1.0f) co_return;
    const auto feed = feed_->accept(*fetched);
    if (!feed) co_return;
    feed_->keep(feed, fetched->text());
    OnDoneDownloadJson(feed);
}

// applied_ is set before the routines start because each reads its picture's source from it;
// pressBtnLink looks up its links there later.
void CanvasCrossPromo::OnDoneDownloadJson(std::shared_ptr<const Feed> feed) {
    applied_ = std::move(feed);
    for (int s = 0; s < PromoImages::kImages; ++s) startRoutine(btn(s, s + 1));
}

// `numUI` is `num` + 1, the picture's number in the feed.
Routine CanvasCrossPromo::btn(int num, [[maybe_unused]] int numUI) {
    const PromoImages::Source source = images_.source(*applied_, num);
    if (!source.named) co_return;
    if (source.cached) {
        images_.startCached(num, source.file);
        co_await until([this, num] { return images_.hasTurn(num, engine().frame()); });
        // A cached picture that cannot be taken is not an error: the routine goes on and downloads
        // it.
        if (images_.takeCached(num)) {
            checkReady();  // the last picture in shows the button in its own frame
            co_return;
        }
    }
    if (!source.address) co_return;
    const std::string address = *source.address;
    auto image = fetch(address, imageLimits);
    co_await untilDone(*image);
    // An unfinished fetch just ends this picture's routine; the restart below is for one that
    // arrived with an error or could not be taken in.
    if (image->progress() < 1.0f) co_return;
    std::string error = image->error();
    if (error.empty()) {
        // Decoded and kept off the frame thread; a burst of arrivals is taken in over frames.
        images_.startDownload(num, source.file, image->text());
        co_await until([this, num] { return images_.hasTurn(num, engine().frame()); });
        error = images_.takeDownload(num);
        if (error.empty()) {
            checkReady();
            co_return;
        }
    }
    engine().log(error + " " + AppID + " " + address);
    // This stops every routine of the component, the current one included, so it has to stay the
    // last step.
    restartLoad();
}

void CanvasCrossPromo::restartLoad() {
    // Stopping comes first, or the waiting routine started next would be stopped too. The pause
    // doubles after each use: from 5 seconds it would go 5, 10, 20 and so on up to
    // kLongestRetryPause, until checkReady sets it back.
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
    // The pictures are handed over once, when all are in and the canvas has been asked for,
    // whichever comes last; showing then spares the later frames the work.
    if (!IsReady || showing || !showBtn) return;
    const auto& pictures = images_.UIObj;
    auto give = [&pictures](Image* target, size_t slot) {
        if (!target || !pictures[slot]) return;
        const SDL_Surface& t = *pictures[slot];
        target->sprite =
            std::make_shared<const Sprite>(Sprite{PromoImages::kImageKeys[slot], pictures[slot], t.w, t.h});
    };
    // The order is the slot order: Background is slot 0 and WhiteLineText slot 6, matching
    // kImageKeys. Moving an entry puts the wrong picture on it.
    Image* const fixed[] = {Background,      Header,    closebtn,     MainHeadline,
                            MainDownLoadBtn, WhiteLine, WhiteLineText};
    for (size_t slot = 0; slot < std::size(fixed); ++slot) give(fixed[slot], slot);
    for (int t = 0; t < kTiles; ++t) {
        const auto tile = static_cast<size_t>(t);
        give(Iconbg[tile], PromoImages::tileBackground(t));
        give(Icon[tile], PromoImages::tileIcon(t));
        // The name is stored under its icon's slot and is set together with the icon.
        if (IconName[tile] && pictures[PromoImages::tileIcon(t)])
            IconName[tile]->setText(images_.AppName[PromoImages::tileIcon(t)]);
    }
    showing = true;
}

void CanvasCrossPromo::checkReady() {
    // Called from each picture's routine and from every frame; after the first success it returns
    // here, so the steps below are not repeated.
    if (IsReady || !images_.complete()) return;
    IsReady = true;
    showing = false;
    retryPause_ = kFirstRetryPause;
    if (OnGplay && btnReady) btnReady->setActive(true);
}

// The canvas comes up at once; its pictures follow from onFrame when they are ready.
void CanvasCrossPromo::startShowing() {
    showBtn = true;
    if (CrossPromoCanvas) CrossPromoCanvas->setActive(true);
}

void CanvasCrossPromo::OnDestroyClose() {
    showBtn = false;
    if (CrossPromoCanvas) CrossPromoCanvas->setActive(false);
}

void CanvasCrossPromo::pressBtnLink(int num) {
    // num is the picture's number in the feed, so 3 looks up image3LinkURLGplay. Without a feed or
    // a link the press does nothing.
    const auto link =
        applied_ ? applied_->getItem(AppID, "image" + std::to_string(num) + "LinkURLGplay") : std::nullopt;
    if (!link) return;
    // Stored before the gate is asked, because OnGoToLink carries no address of its own and opens
    // whatever linktogo holds.
    linktogo = *link;
    engine().log(linktogo);
    engine().bus().publish(this, msg::ParentGate, std::string("CROSSPROMO"));
}

void CanvasCrossPromo::OnGoToLink(const BusMessage&) {
    if (!linktogo.empty()) openLink(engine(), linktogo);
}

}  // namespace tl
