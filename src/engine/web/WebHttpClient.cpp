// HttpClient and HttpFetch on the browser's own HTTP (emscripten_fetch): the browser does the
// transfer between frames and calls back on the main thread, so a fetch just waits to be told.
// The browser follows redirects itself (http and https only) and a feed from another origin
// needs CORS headers.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/net/HttpClient.h"

namespace tl {

namespace {

emscripten_fetch_t* asFetch(CURL* handle) {
    return static_cast<emscripten_fetch_t*>(handle);
}

}  // namespace

namespace net {

struct Multi {
    int inFlight = 0;

    // Both of the browser's answers end here. A fetch whose HttpFetch is gone (userData cleared)
    // is only freed: closing a transfer still in flight would let the browser write into freed
    // memory when it answers.
    static void ended(emscripten_fetch_t* f, bool ok) {
        if (auto* self = static_cast<HttpFetch*>(f->userData)) self->finish(ok ? 1 : 0);
        emscripten_fetch_close(f);
    }
    static void succeeded(emscripten_fetch_t* f) { ended(f, true); }
    static void failed(emscripten_fetch_t* f) { ended(f, false); }
};

}  // namespace net

HttpFetch::~HttpFetch() {
    if (!easy_) return;
    asFetch(easy_)->userData = nullptr;  // freed when the browser answers
    --multi_->inFlight;
}

void HttpFetch::start() {
    if (!net::httpAddress(url_)) return fail("not an http or https address");
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(0L, limits_.totalTimeoutMs));
    attr.onsuccess = net::Multi::succeeded;
    attr.onerror = net::Multi::failed;
    attr.userData = this;
    easy_ = emscripten_fetch(&attr, url_.c_str());
    if (!easy_) return fail("cannot start a transfer");
    ++multi_->inFlight;
}

// Here the code is 1 when the browser answered with a 2xx status, else 0; the browser's fetch is
// still open and is closed by the caller.
void HttpFetch::finish(int code) {
    const emscripten_fetch_t* f = asFetch(easy_);
    easy_ = nullptr;
    --multi_->inFlight;
    status_ = f->status;
    if (code == 0) {
        // status 0: no answer at all (network, CORS or the timeout)
        return fail(status_ == 0 ? std::string("no answer from the server")
                                 : "HTTP " + std::to_string(status_));
    }
    if (f->numBytes > limits_.maxBodyBytes)
        return fail("body larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
    body_.assign(f->data, static_cast<size_t>(f->numBytes));
    done_ = true;
}

bool HttpFetch::isDone() const {
    return done_;
}

float HttpFetch::progress() const {
    if (done_) return 1.0f;
    const emscripten_fetch_t* f = asFetch(easy_);
    if (!f || f->totalBytes == 0) return 0.0f;
    return std::min(0.99f, static_cast<float>(f->dataOffset) / static_cast<float>(f->totalBytes));
}

HttpClient::HttpClient(std::function<long()>) : multi_(std::make_shared<net::Multi>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::poll() {}  // the browser moves the transfers on between frames

int HttpClient::inFlight() const {
    return multi_->inFlight;
}

}  // namespace tl
