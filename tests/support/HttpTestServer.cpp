/*
 * Answers GET requests on a background thread from a table of replies that tests may change while
 * it runs. Every request goes through serve(), which counts it, copies its reply under the lock
 * and sends it in the manner its mode asks for. One mutex guards the routes, the counts and the
 * stop flag. Replies that wait do so on a condition variable, so the destructor can wake them
 * before it joins the thread.
 */
#include "support/HttpTestServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

namespace tl::test {

HttpTestServer::HttpTestServer() : server_(std::make_unique<httplib::Server>()) {
    // Enough workers for a whole panel of images plus a few that hang.
    server_->new_task_queue = [] { return new httplib::ThreadPool(48); };
    // An idle kept-alive connection holds a worker, so it is given up after one second.
    server_->set_keep_alive_timeout(1);
    // The pattern matches any path, so requests without a route are counted too and get their 404
    // from serve().
    server_->Get(".*",
                 [this](const httplib::Request& req, httplib::Response& res) { serve(req.path, &res); });
    int listening = -1;
    // Setting this callback replaces the library's own, so the defaults are applied by hand. It
    // runs while the socket is made for binding, which is how the raw descriptor gets out.
    server_->set_socket_options([&listening](int sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
    // The library listens with a backlog of 5; a panel's worth of connections at once would
    // otherwise wait out SYN retries.
    if (listening >= 0) ::listen(listening, 128);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Connections queue on the bound socket anyway; waiting here makes stop() safe at once.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a handler between testing the flag and going to sleep cannot
        // miss the wake-up. Without it a hanging reply would keep its worker, and the join,
        // waiting.
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    thread_.join();
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::set(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

void HttpTestServer::set(const std::string& path, int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    set(path, std::move(r));
}

void HttpTestServer::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    routes_.erase(path);
}

int HttpTestServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int HttpTestServer::hitsWithPrefix(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Adds up whole counts: "/v1/" with two hits on /v1/a and one on /v1/b gives 3.
    for (const auto& [path, count] : hits_)
        if (path.rfind(prefix, 0) == 0) n += count;
    return n;
}

int HttpTestServer::totalHits() const {
    return hitsWithPrefix("");
}

void HttpTestServer::resetHits() {
    std::lock_guard lock(mutex_);
    hits_.clear();
}

void HttpTestServer::serve(const std::string& path, void* out) {
    auto& res = *static_cast<httplib::Response*>(out);
    Reply reply;
    {
        std::unique_lock lock(mutex_);
        // Counted before the lookup, so missing and hanging paths count as well.
        ++hits_[path];
        auto it = routes_.find(path);
        if (it == routes_.end()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        // A copy, because the test may replace or remove the route while the reply is being sent.
        reply = it->second;
        if (reply.mode == Mode::Hang) {
            // Waiting releases the mutex, so other requests go on being served.
            stopping_.wait(lock, [this] { return stopped_; });
            return;
        }
        if (reply.mode == Mode::Slow)
            stopping_.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopped_; });
    }
    res.status = reply.status;
    switch (reply.mode) {
        case Mode::Normal:
        case Mode::Hang:
        case Mode::Slow:
            res.set_content(reply.body, reply.type.c_str());
            break;
        case Mode::Redirect:
            res.status = 302;
            res.set_header("Location", reply.body);
            break;
        case Mode::Chunked: {
            // The provider runs after serve() has returned, so it shares ownership of its own
            // copy. A body of 2500 bytes goes out as 1024, 1024 and 452.
            auto body = std::make_shared<std::string>(reply.body);
            res.set_chunked_content_provider(
                reply.type.c_str(), [body](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    const size_t n = std::min<size_t>(1024, body->size() - offset);
                    return sink.write(body->data() + offset, n);
                });
            break;
        }
        case Mode::Trickle: {
            auto body = std::make_shared<std::string>(reply.body);
            res.set_content_provider(
                body->size(), reply.type.c_str(),
                [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                    std::unique_lock lock(mutex_);
                    if (stopping_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopped_; }))
                        return false;
                    lock.unlock();
                    // Written with the mutex released, so a slow reader holds up nobody else.
                    // Twenty bytes take about a second.
                    return sink.write(body->data() + offset, 1);
                });
            break;
        }
    }
}

}  // namespace tl::test
