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

std::optional<Feed> PromoFeed::parse(std::string text) {
    Feed feed{std::move(text), {}, {}};
    feed.doc = nlohmann::json::parse(feed.text, nullptr, false);
    if (!feed.doc.is_object()) return std::nullopt;
    auto it = feed.doc.find("lastNetworkUpdate");
    if (it == feed.doc.end() || !(it->is_string() || it->is_number())) return std::nullopt;
    feed.version = it->is_string() ? it->get<std::string>() : it->dump();
    return feed;
}

std::optional<Feed> PromoFeed::accept(const HttpFetch& fetch) const {
    return accept(fetch.error(), fetch.text());
}

std::optional<Feed> PromoFeed::accept(const std::string& error, std::string body) const {
    if (!error.empty()) {
        log_.write("promo feed: " + error + " " + url_);
        return std::nullopt;
    }
    auto feed = parse(std::move(body));
    if (!feed) log_.write("promo feed: not a feed " + url_);
    return feed;
}

bool PromoFeed::kept() const {
    return kept_ || fs::exists(dir_ / kFeedFile);
}

const std::optional<Feed>& PromoFeed::readKept() {
    if (!keptRead_) {
        keptRead_ = true;
        if (auto text = readWholeFile(dir_ / kFeedFile)) kept_ = parse(std::move(*text));
    }
    return kept_;
}

bool PromoFeed::keep(const Feed& feed) {
    std::string error;
    if (!writeFileAtomically(dir_ / kFeedFile, feed.text, &error, Durability::Disk)) {
        log_.write("promo: " + error);
        return false;
    }
    keptRead_ = true;
    kept_ = feed;
    return true;
}

bool PromoFeed::check(const Feed& fetched) {
    if (!prefs_) return false;
    if (prefs_->getString(kVersionKey) == fetched.version && readKept()) return false;
    // The file first: a version stored beside an old file would hide the new feed for good.
    if (!keep(fetched)) return false;
    prefs_->setString(kVersionKey, fetched.version);
    return true;
}

}  // namespace tl
