/*
 * Vets addresses, creates fetches and turns finished bodies into pictures. get() counts the
 * request, builds a fetch on the client's shared multi handle and starts it. Once done_ is set,
 * the first image() call decodes the body, and later calls return that result.
 */
#include "engine/net/HttpFetch.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

// The parts of fetching that are the same on every platform; the transfers themselves are
// HttpClient.cpp (libcurl) or engine/web/WebHttpClient.cpp (the browser's fetch).
namespace tl {

bool net::httpAddress(const std::string& url) {
    std::string scheme;
    for (char c : url.substr(0, std::min<size_t>(url.size(), 8)))
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0;
}

HttpFetch::HttpFetch(std::shared_ptr<net::Multi> multi, std::string url, const FetchLimits& limits)
    : multi_(std::move(multi)), url_(std::move(url)), limits_(limits) {}

void HttpFetch::fail(std::string why) {
    error_ = std::move(why);
    body_.clear();
    done_ = true;
}

SurfacePtr HttpFetch::image() const {
    if (!decoded_ && done_) {
        // Set before decoding, so a picture that fails is not tried again.
        decoded_ = true;
        if (!error_.empty())
            imageError_ = error_;
        else
            image_ = ImageCodec::decode(body_, &imageError_, limits_.image);
    }
    if (!done_) imageError_ = "not finished";
    return image_;
}

HttpClient& HttpClient::install(Engine& engine) {
    if (HttpClient* c = engine.service<HttpClient>()) return *c;
    return engine.addService(std::make_shared<HttpClient>([&engine] { return engine.frame(); }));
}

std::shared_ptr<HttpFetch> HttpClient::get(const std::string& url, const FetchLimits& fetchLimits) {
    ++requests_;
    // make_shared cannot reach the private constructor that HttpClient uses as a friend.
    std::shared_ptr<HttpFetch> fetch(new HttpFetch(multi_, url, fetchLimits));
    fetch->start();
    return fetch;
}

}  // namespace tl
