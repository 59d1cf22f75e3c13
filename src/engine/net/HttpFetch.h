#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/render/ImageCodec.h"
#include "engine/render/Sprite.h"

typedef void CURL;

namespace tl {

namespace net {
struct Multi;
// http and https addresses only: no files, no other schemes.
bool httpAddress(const std::string& url);
}  // namespace net

// What one fetch may take. Defaults suit the promo feed's images; the feed asks for less.
struct FetchLimits {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 60'000;  // a server that trickles is cut off here
    long maxRedirects = 3;
    size_t maxBodyBytes = 8u << 20;
    ImageLimits image;
};

// One HTTP GET in the background, started by HttpClient::get and driven by the client's poll,
// so it never blocks a frame. Await it in a timed routine with `co_await untilDone(*fetch)`.
// Only a 2xx answer with a whole body within the limits counts as success.
class HttpFetch {
  public:
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    const std::string& url() const { return url_; }
    // Polls the transfers (at most once a frame) and says whether this one has ended.
    bool isDone() const;
    // 0 to 1 by the bytes received of the announced length; 1.0 once the fetch has ended.
    float progress() const;
    // Empty on success; otherwise why it failed ("HTTP 404", "Timeout was reached", ...).
    const std::string& error() const { return error_; }
    long status() const { return status_; }
    // The body received (empty while running and after a failure).
    const std::string& text() const { return body_; }
    // The body decoded as a PNG or JPEG picture within the limits, decoded once on first use;
    // nullptr on failure, with the reason in imageError(). The promo decodes its pictures itself,
    // within its frame budget (PromoImages), so no part of the app calls this today.
    SurfacePtr image() const;
    const std::string& imageError() const { return imageError_; }

  private:
    friend class HttpClient;
    friend struct net::Multi;
    HttpFetch(std::shared_ptr<net::Multi> multi, std::string url, const FetchLimits& limits);

    void start();
    void fail(std::string why);
    void finish(int curlCode);
    static size_t receive(char* data, size_t size, size_t count, void* self);

    std::shared_ptr<net::Multi> multi_;
    std::string url_;
    FetchLimits limits_;
    CURL* easy_ = nullptr;
    bool done_ = false;
    bool overLimit_ = false;
    long status_ = 0;
    std::string body_;
    std::string error_;
    mutable bool decoded_ = false;
    mutable SurfacePtr image_;
    mutable std::string imageError_;
};

}  // namespace tl
