/*
 * Carries a feed from the network to the device's copy in steps that the caller runs in order:
 * fetch() asks for the text, accept() turns the finished answer into a shared Feed or null, and
 * check() decides whether to store it. keep() and readKept() share kept_ and keptRead_, so after a
 * store the feed in memory is handed out without reading the file back. A failed fetch, parse or
 * write comes back as null or false.
 */
#include "app/promo/PromoFeed.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/store/PrefStore.h"

namespace tl {

namespace fs = std::filesystem;

std::optional<std::string> Feed::getItem(const std::string& name, const std::string& type) const {
    if (!doc.is_object()) return std::nullopt;
    auto section = doc.find(name);
    if (section == doc.end() || !section->is_object() || section->empty()) return std::nullopt;
    auto member = section->find(type);
    if (member == section->end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

PromoFeed::PromoFeed(fs::path dir, std::string url, Log& log, PrefStore* prefs)
    : dir_(std::move(dir)), url_(std::move(url)), log_(log), prefs_(prefs) {}

FetchLimits PromoFeed::defaultLimits() {
    FetchLimits l;
    l.totalTimeoutMs = 30'000;
    l.maxBodyBytes = 1u << 20;
    return l;
}

std::shared_ptr<HttpFetch> PromoFeed::fetch(HttpClient& client) const {
    return client.get(url_, limits);
}

std::shared_ptr<const Feed> PromoFeed::parse(std::string_view text) {
    auto feed = std::make_shared<Feed>();
    // With exceptions turned off, malformed text gives a discarded value, which is no object, so
    // the next line turns it away together with arrays and bare numbers.
    feed->doc = nlohmann::json::parse(text, nullptr, false);
    if (!feed->doc.is_object()) return nullptr;
    auto it = feed->doc.find("lastNetworkUpdate");
    if (it == feed->doc.end() || !(it->is_string() || it->is_number())) return nullptr;
    // A string loses its quotes and a number is written out as JSON, so 12 and "12" both give the
    // version text 12 and count as the same version in check().
    feed->version = it->is_string() ? it->get<std::string>() : it->dump();
    return feed;
}

std::shared_ptr<const Feed> PromoFeed::accept(const HttpFetch& fetch) const {
    return accept(fetch.error(), fetch.text());
}

std::shared_ptr<const Feed> PromoFeed::accept(const std::string& error, std::string_view body) const {
    if (!error.empty()) {
        log_.write("promo feed: " + error + " " + url_);
        return nullptr;
    }
    auto feed = parse(body);
    if (!feed) log_.write("promo feed: not a feed " + url_);
    return feed;
}

bool PromoFeed::kept() const {
    return kept_ || fs::exists(dir_ / kFeedFile);
}

const std::shared_ptr<const Feed>& PromoFeed::readKept() {
    if (!keptRead_) {
        // Set before the read, so a missing or damaged file is tried once and not on every call;
        // after that only keep() can fill kept_.
        keptRead_ = true;
        if (auto text = readWholeFile(dir_ / kFeedFile)) kept_ = parse(*text);
    }
    return kept_;
}

bool PromoFeed::keep(const std::shared_ptr<const Feed>& feed, std::string_view text) {
    std::string error;
    if (!writeFileAtomically(dir_ / kFeedFile, text, &error, Durability::Disk)) {
        log_.write("promo: " + error);
        return false;
    }
    keptRead_ = true;
    kept_ = feed;
    return true;
}

bool PromoFeed::check(const std::shared_ptr<const Feed>& fetched, std::string_view text) {
    if (!prefs_) return false;
    // The version is compared first, so the kept file is read and parsed only when the versions
    // match. `fetched` must not be null here, though accept() can return null.
    if (prefs_->getString(kVersionKey) == fetched->version && readKept()) return false;
    // The file first: a version stored beside an old file would hide the new feed for good.
    if (!keep(fetched, text)) return false;
    prefs_->setString(kVersionKey, fetched->version);
    return true;
}

}  // namespace tl
