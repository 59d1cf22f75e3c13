#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tl::test {

// A real HTTP server on 127.0.0.1 (a free port) in the test process, answering from a table of
// routes and counting the requests each path gets.
class HttpTestServer {
  public:
    enum class Mode {
        Normal,    // status, body
        Hang,      // never answers (until the server stops)
        Trickle,   // announces the body, then sends a byte every 50 ms
        Chunked,   // the body without a length, in 1 KB chunks
        Redirect,  // 302 to `body`
        Slow,      // status and body after delayMs
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string type = "application/octet-stream";
        Mode mode = Mode::Normal;
        int delayMs = 300;
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;

    void set(const std::string& path, Reply reply);
    void set(const std::string& path, int status, std::string body);
    void remove(const std::string& path);  // answers 404 from then on
    int hits(const std::string& path) const;
    int hitsWithPrefix(const std::string& prefix) const;
    int totalHits() const;
    void resetHits();

  private:
    void serve(const std::string& path, void* res);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::string, Reply> routes_;
    std::map<std::string, int> hits_;
};

}  // namespace tl::test
