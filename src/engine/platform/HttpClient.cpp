// The desktop's HTTP (engine/net/HttpClient.h): libcurl's multi interface, opened with the first fetch.
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <type_traits>

#include "engine/core/Engine.h"

namespace tl {

namespace {

// libcurl is opened with the first transfer, not linked: bound at start, it and the TLS,
// Kerberos, LDAP and SSH libraries it brings cost every start milliseconds of symbol lookups,
// and most runs fetch nothing. A machine without it fails each fetch, as one without a network.

// The functions used, by name without their "curl_" prefix: one list for the table and its binding.
// clang-format off
#define TL_CURL_FUNCTIONS(X) \
    X(global_init) \
    X(multi_init) X(multi_cleanup) X(multi_perform) X(multi_info_read) \
    X(multi_add_handle) X(multi_remove_handle) \
    X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror)
// clang-format on

struct Curl {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is the member's name
#define TL_CURL_POINTER(name) decltype(&curl_##name) name = nullptr;
    TL_CURL_FUNCTIONS(TL_CURL_POINTER)
#undef TL_CURL_POINTER
};

Curl loaded;

// Opens and starts libcurl once; false (for good) when it cannot. Thread-safe.
bool openCurl() {
    static const bool ok = [] {
        void* lib = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!lib) return false;
        bool all = true;
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
#define TL_CURL_BIND(name) bind(loaded.name, "curl_" #name);
        TL_CURL_FUNCTIONS(TL_CURL_BIND)
#undef TL_CURL_BIND
        return all && loaded.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    return ok;
}

}  // namespace

namespace net {

// The multi handle, shared by the client and every fetch it made, so either may go first. It
// (and curl itself, whose start reads the TLS configuration) is made by the first fetch: most
// runs fetch nothing and should not pay for it.
struct Multi {
    CURLM* handle = nullptr;
    std::function<long()> frame;
    long polledFrame = LONG_MIN;
    int inFlight = 0;

    ~Multi() {
        if (handle) loaded.multi_cleanup(handle);
    }

    CURLM* open() {
        if (!handle && openCurl()) handle = loaded.multi_init();
        return handle;
    }

    void poll() {
        if (!handle) return;  // nothing was ever started
        int running = 0;
        loaded.multi_perform(handle, &running);
        int left = 0;
        while (CURLMsg* msg = loaded.multi_info_read(handle, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            HttpFetch* fetch = nullptr;
            loaded.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &fetch);
            if (fetch) fetch->finish(msg->data.result);
        }
    }
    void pollOncePerFrame() {
        if (frame) {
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
    if (!done_) {
        loaded.multi_remove_handle(multi_->handle, easy_);
        --multi_->inFlight;
    }
    loaded.easy_cleanup(easy_);
}

void HttpFetch::start() {
    if (!net::httpAddress(url_)) return fail("not an http or https address");
    if (!multi_->open()) return fail("cannot start a transfer");
    easy_ = loaded.easy_init();
    if (!easy_) return fail("cannot start a transfer");
    loaded.easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    loaded.easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    loaded.easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    loaded.easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    loaded.easy_setopt(easy_, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    loaded.easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    loaded.easy_setopt(easy_, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    loaded.easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
    loaded.easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    loaded.easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");  // the size limit applies after decompression
    loaded.easy_setopt(easy_, CURLOPT_USERAGENT, "Tapalong/0.1");
    loaded.easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpFetch::receive);
    loaded.easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    loaded.easy_setopt(easy_, CURLOPT_PRIVATE, this);
    if (loaded.multi_add_handle(multi_->handle, easy_) != CURLM_OK) return fail("cannot start a transfer");
    ++multi_->inFlight;
}

size_t HttpFetch::receive(char* data, size_t size, size_t count, void* self) {
    auto* f = static_cast<HttpFetch*>(self);
    const size_t n = size * count;
    if (f->body_.size() + n > f->limits_.maxBodyBytes) {
        f->overLimit_ = true;
        return 0;  // ends the transfer
    }
    f->body_.append(data, n);
    return n;
}

void HttpFetch::finish(int curlCode) {
    loaded.multi_remove_handle(multi_->handle, easy_);
    --multi_->inFlight;
    loaded.easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status_);
    const auto code = static_cast<CURLcode>(curlCode);
    if (overLimit_ || code == CURLE_FILESIZE_EXCEEDED)
        fail("body larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
    else if (code != CURLE_OK)
        fail(loaded.easy_strerror(code));
    else if (status_ < 200 || status_ > 299)
        fail("HTTP " + std::to_string(status_));
    done_ = true;
}

bool HttpFetch::isDone() const {
    if (!done_) multi_->pollOncePerFrame();
    return done_;
}

float HttpFetch::progress() const {
    if (done_) return 1.0f;
    curl_off_t length = -1;
    if (easy_) loaded.easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length <= 0) return 0.0f;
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
    multi_->poll();
}

int HttpClient::inFlight() const {
    return multi_->inFlight;
}

}  // namespace tl
