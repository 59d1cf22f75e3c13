#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpFetch.h"

namespace tl {

class Engine;

// Starts HTTP GETs and drives them all with libcurl's multi interface: no threads, no blocking.
// An engine service; the fetches poll it themselves when awaited, at most once a frame.
class HttpClient {
  public:
    // frame() numbers the frames, so several waiting routines share one poll a frame; without
    // it every isDone() polls.
    explicit HttpClient(std::function<long()> frame = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The engine's client, added on first use.
    static HttpClient& install(Engine& engine);

    // http and https only; anything else ends at once with an error.
    std::shared_ptr<HttpFetch> get(const std::string& url, const FetchLimits& limits);
    std::shared_ptr<HttpFetch> get(const std::string& url) { return get(url, limits); }

    // Moves every transfer on as far as it can without waiting.
    void poll();
    // Transfers started and not yet ended.
    int inFlight() const;
    // Fetches asked for since the client was made.
    long requests() const { return requests_; }

    FetchLimits limits;  // used by get(url)

  private:
    std::shared_ptr<net::Multi> multi_;
    long requests_ = 0;
};

}  // namespace tl
