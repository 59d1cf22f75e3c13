/*
 * Runs each fetch as a curl easy handle on one shared multi handle, on the thread that asks.
 * start() sets up a transfer and attaches it; poll() lets curl move everything on, which calls
 * receive() with body bytes, and then hands ended transfers to finish(). Waiting code drives this
 * through isDone(), so nothing advances unless someone asks or calls HttpClient::poll().
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "engine/core/Engine.h"

namespace tl {

namespace net {

// The multi handle, shared by the client and every fetch it made, so either may go first. It
// (and curl itself, whose start reads the TLS configuration) is made by the first fetch: most
// runs fetch nothing and should not pay for it.
struct Multi {
    CURLM* handle = nullptr;
    std::function<long()> frame;
    // A start value below normal frame numbers, so the first frame polls even when it is numbered
    // 0.
    long polledFrame = LONG_MIN;
    int inFlight = 0;

    // Each fetch holds a share of this struct and detaches its easy handle before letting go, so
    // no transfer is still attached here.
    ~Multi() {
        if (handle) curl_multi_cleanup(handle);
    }

    // curl's global start happens once per process, while the handle is made once per Multi. The
    // result may be null, which start() checks.
    CURLM* open() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        if (!handle) handle = curl_multi_init();
        return handle;
    }

    void poll() {
        if (!handle) return;  // nothing was ever started
        int running = 0;
        curl_multi_perform(handle, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(handle, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            HttpFetch* fetch = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &fetch);
            // finish() removes the easy handle, which makes curl's message invalid, so the result
            // goes over by value and msg is not read again.
            if (fetch) fetch->finish(msg->data.result);
        }
    }
    void pollOncePerFrame() {
        if (frame) {
            // With three routines waiting in frame 12, the first call stores 12 and polls, and the
            // other two return here.
            const long now = frame();
            if (now == polledFrame) return;
            polledFrame = now;
        }
        poll();
    }
};

}  // namespace net

HttpFetch::~HttpFetch() {
    if (!easy_) return;
    // curl wants a running transfer taken off the multi handle before its cleanup. finish() has
    // already done that, and lowered the count, for one that ended.
    if (!done_) {
        curl_multi_remove_handle(multi_->handle, easy_);
        --multi_->inFlight;
    }
    curl_easy_cleanup(easy_);
}

void HttpFetch::start() {
    if (!net::httpAddress(url_)) return fail("not an http or https address");
    if (!multi_->open()) return fail("cannot start a transfer");
    easy_ = curl_easy_init();
    if (!easy_) return fail("cannot start a transfer");
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own list, so an http address cannot lead on to a file or another
    // scheme.
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    // Lets curl refuse a body whose announced length is too long; receive() counts the bytes that
    // really arrive, for lengths that are missing or understate the decompressed size.
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");  // the size limit applies after decompression
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "Tapalong/0.1");
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpFetch::receive);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    // poll() gets this raw pointer back from curl, so the fetch has to stay at its address while
    // attached.
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    if (curl_multi_add_handle(multi_->handle, easy_) != CURLM_OK) return fail("cannot start a transfer");
    ++multi_->inFlight;
}

size_t HttpFetch::receive(char* data, size_t size, size_t count, void* self) {
    auto* f = static_cast<HttpFetch*>(self);
    const size_t n = size * count;
    // A body of exactly the limit passes. With a limit of 100 and 90 bytes held, 10 more fit but
    // 11 end the transfer.
    if (f->body_.size() + n > f->limits_.maxBodyBytes) {
        f->overLimit_ = true;
        return 0;  // ends the transfer
    }
    f->body_.append(data, n);
    return n;
}

void HttpFetch::finish(int curlCode) {
    curl_multi_remove_handle(multi_->handle, easy_);
    --multi_->inFlight;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status_);
    const auto code = static_cast<CURLcode>(curlCode);
    // Stopping in receive() reaches here as a plain write error, so overLimit_ is tested first to
    // give the real reason.
    if (overLimit_ || code == CURLE_FILESIZE_EXCEEDED)
        fail("body larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
    else if (code != CURLE_OK)
        fail(curl_easy_strerror(code));
    else if (status_ < 200 || status_ > 299)
        fail("HTTP " + std::to_string(status_));
    done_ = true;
}

bool HttpFetch::isDone() const {
    // The poll can end this very fetch through finish(), so done_ is read again afterwards.
    if (!done_) multi_->pollOncePerFrame();
    return done_;
}

float HttpFetch::progress() const {
    if (done_) return 1.0f;
    curl_off_t length = -1;
    if (easy_) curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length <= 0) return 0.0f;
    // The length counts bytes as sent and body_ counts them decompressed, so 300 of an announced
    // 200 would give 1.5. The cap also keeps 1.0 for a fetch that has ended.
    return std::min(0.99f, static_cast<float>(body_.size()) / static_cast<float>(length));
}

HttpClient::HttpClient(std::function<long()> frame) {
    multi_ = std::make_shared<net::Multi>();
    multi_->frame = std::move(frame);
}

HttpClient::~HttpClient() {
    multi_->frame = nullptr;  // fetches that outlive the client poll on every check
}

void HttpClient::poll() {
    // Ignores the frame number and leaves polledFrame alone, so a waiting fetch may poll again in
    // the same frame.
    multi_->poll();
}

int HttpClient::inFlight() const {
    return multi_->inFlight;
}

}  // namespace tl
