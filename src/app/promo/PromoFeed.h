#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/HttpFetch.h"

namespace tl {

class HttpClient;
class Log;
class PrefStore;

// A promo feed, parsed once: its document and its version text.
struct Feed {
    nlohmann::json doc;
    std::string version;  // the "lastNetworkUpdate" member as text

    // The member `type` of the section `name`, as text; nullopt when the section is missing or
    // empty, or the member is missing or not a string.
    std::optional<std::string> getItem(const std::string& name, const std::string& type) const;
};

// The maker's promo feed: fetched from its address, checked for a newer version and kept on the
// device ("crosspromo.json" in the data folder, its version under "jsonversion"). Every text is
// parsed once, and what is found is handed back to the caller.
class PromoFeed {
  public:
    static constexpr const char* kFeedFile = "crosspromo.json";
    static constexpr const char* kVersionKey = "jsonversion";

    // `prefs` may be null (no version is kept then, and the check stores nothing).
    PromoFeed(std::filesystem::path dir, std::string url, Log& log, PrefStore* prefs);

    // A feed may take 30 s and 1 MB.
    static FetchLimits defaultLimits();
    FetchLimits limits = defaultLimits();

    const std::string& url() const { return url_; }
    std::shared_ptr<HttpFetch> fetch(HttpClient& client) const;

    // The text, if it is a feed at all (an object with a string or number "lastNetworkUpdate").
    static std::shared_ptr<const Feed> parse(std::string_view text);
    // A completed fetch's answer, if it is a feed; otherwise one log line and nothing.
    std::shared_ptr<const Feed> accept(const HttpFetch& fetch) const;
    std::shared_ptr<const Feed> accept(const std::string& error, std::string_view body) const;

    // Whether a feed is kept on the device (it may still be unreadable).
    bool kept() const;
    // The kept feed, read once a run; null when it cannot be read or is no feed. It stays in
    // place until the version check replaces it.
    const std::shared_ptr<const Feed>& readKept();
    // Keeps `text`, the exact body `feed` was parsed from, as the device's copy; false, with a
    // log line, when it cannot be written.
    bool keep(const std::shared_ptr<const Feed>& feed, std::string_view text);
    // The version check: keeps `fetched` (parsed from `text`) and then its version, unless that
    // version is the kept one and the kept copy is sound (a damaged copy is replaced even at the
    // same version, or it would keep the panel away until the maker publishes a new one). True
    // when it stored.
    bool check(const std::shared_ptr<const Feed>& fetched, std::string_view text);

  private:
    std::filesystem::path dir_;
    std::string url_;
    Log& log_;
    PrefStore* prefs_;
    bool keptRead_ = false;
    std::shared_ptr<const Feed> kept_;
};

}  // namespace tl
