/*
 * Runs an HttpClient against a local HttpTestServer whose replies are set path by path. get()
 * returns a fetch, poll() moves the transfers along, and the outcome is read from the fetch as
 * text, image, error and progress. Most tests wait through awaitFetch; the last one calls no
 * poll() and relies on isDone() for it. The waiting loops carry a deadline, so a stuck fetch ends
 * in a failed check.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/HttpClient.h"
#include "support/HttpTestServer.h"
#include "support/ImageFixtures.h"

namespace tl::test {
namespace {

using Clock = std::chrono::steady_clock;
using Mode = HttpTestServer::Mode;

// Polls as a frame loop would, a few ms apart, until the fetch ends or `seconds` pass.
// Returns the longest single poll, so a test can tell a poll that waited on the server.
Clock::duration awaitFetch(HttpClient& client, const HttpFetch& fetch, double seconds) {
    // Stays zero if the fetch had already ended. The sleep is not measured, and running out of
    // time is not reported, so callers check isDone() themselves.
    Clock::duration longest{};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!fetch.isDone() && Clock::now() < end) {
        const auto before = Clock::now();
        client.poll();
        longest = std::max(longest, Clock::now() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return longest;
}

struct FetchCase {
    const char* name;
    HttpTestServer::Reply reply;
    const char* error;  // substring of the error text; "" = success
    std::string body;   // expected body on success
};

// gtest finds this by argument-dependent lookup and prints the name for a failing case, where it
// would otherwise dump the struct's bytes.
void PrintTo(const FetchCase& c, std::ostream* os) {
    *os << c.name;
}

// Failing rows leave `expected` out, since a failed fetch is checked for empty text anyway. With
// Mode::Redirect the body is the address redirected to.
FetchCase replyCase(const char* name, int status, std::string body, Mode mode, const char* error,
                    std::string expected = "") {
    HttpTestServer::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.mode = mode;
    return {name, r, error, std::move(expected)};
}

class FetchAnswers : public ::testing::TestWithParam<FetchCase> {};

TEST_P(FetchAnswers, EndsWithTheRightOutcome) {
    HttpTestServer server;
    const FetchCase& c = GetParam();
    server.set("/target", 200, "the target");
    auto reply = c.reply;
    if (reply.mode == Mode::Redirect && reply.body.rfind("/", 0) == 0) reply.body = server.url(reply.body);
    server.set("/a", reply);
    for (int i = 1; i <= 5; ++i) {  // a redirect chain /r1 → /r2 → ... → /r5 → /target
        HttpTestServer::Reply hop;
        hop.mode = Mode::Redirect;
        hop.body = i == 5 ? server.url("/target") : server.url("/r" + std::to_string(i + 1));
        server.set("/r" + std::to_string(i), hop);
    }

    HttpClient client;
    FetchLimits limits;
    // Sits between the table's 3000 bytes, which pass, and its 5000, which do not.
    limits.maxBodyBytes = 4096;
    auto fetch = client.get(server.url("/a"), limits);
    EXPECT_FALSE(fetch->isDone());
    awaitFetch(client, *fetch, 10);
    ASSERT_TRUE(fetch->isDone());
    EXPECT_FLOAT_EQ(fetch->progress(), 1.0f);
    if (std::string(c.error).empty()) {
        EXPECT_EQ(fetch->error(), "");
        EXPECT_EQ(fetch->text(), c.body);
    } else {
        EXPECT_NE(fetch->error().find(c.error), std::string::npos) << fetch->error();
        EXPECT_EQ(fetch->text(), "") << "a failed fetch offers no body";
    }
    // A finished fetch leaves the count even though `fetch` still holds it.
    EXPECT_EQ(client.inFlight(), 0);
}

// /a is itself a redirect, so /r4 makes three hops (from /a, /r4 and /r5) and passes, while /r1
// makes six and fails. A chunked reply announces no length, so the limit has to be kept by
// counting what arrives. The scheme is checked on a redirect as well: an http address cannot lead
// to a file.
INSTANTIATE_TEST_SUITE_P(
    Table, FetchAnswers,
    ::testing::Values(replyCase("Ok", 200, "hello", Mode::Normal, "", "hello"),
                      replyCase("NoContentIsStillSuccess", 204, "", Mode::Normal, "", ""),
                      replyCase("NotFound", 404, "missing", Mode::Normal, "HTTP 404"),
                      replyCase("ServerError", 500, "oops", Mode::Normal, "HTTP 500"),
                      replyCase("Moved", 0, "/target", Mode::Redirect, "", "the target"),
                      replyCase("FewRedirects", 0, "/r4", Mode::Redirect, "", "the target"),
                      replyCase("TooManyRedirects", 0, "/r1", Mode::Redirect, "redirect"),
                      replyCase("RedirectToAFile", 0, "file:///etc/passwd", Mode::Redirect, "protocol"),
                      replyCase("OverTheLimit", 200, std::string(5000, 'x'), Mode::Normal, "larger than"),
                      replyCase("OverTheLimitWithoutLength", 200, std::string(5000, 'x'), Mode::Chunked,
                                "larger than"),
                      replyCase("ChunkedWithinTheLimit", 200, std::string(3000, 'y'), Mode::Chunked, "",
                                std::string(3000, 'y'))),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpFetch, RefusesAddressesThatAreNotHttpWithoutAnyRequest) {
    HttpTestServer server;
    HttpClient client;
    // Two of the addresses carry the live server's port, so a request sent by mistake would show
    // in totalHits(). The refusal is settled inside get(): the fetch is done before any call to
    // poll().
    const std::string port = std::to_string(server.port());
    for (const std::string& url :
         std::vector<std::string>{"file:///etc/passwd", "ftp://127.0.0.1:" + port + "/a", "gopher://x", "",
                                  "/a", "127.0.0.1:" + port + "/a"}) {
        auto fetch = client.get(url);
        EXPECT_TRUE(fetch->isDone()) << url;
        EXPECT_NE(fetch->error().find("not an http"), std::string::npos) << url;
    }
    EXPECT_EQ(server.totalHits(), 0);
    // Upper-case schemes are still http.
    server.set("/a", 200, "ok");
    auto fetch = client.get("HTTP://127.0.0.1:" + port + "/a");
    awaitFetch(client, *fetch, 10);
    EXPECT_EQ(fetch->text(), "ok");
}

TEST(HttpFetch, ConnectionRefusedIsAnError) {
    int port = 0;
    {
        // Yields a port that was in use a moment ago and is given up at the end of the block, so
        // the connection should find no listener. The wording of the error is left open.
        HttpTestServer gone;
        port = gone.port();
    }
    HttpClient client;
    auto fetch = client.get("http://127.0.0.1:" + std::to_string(port) + "/a");
    awaitFetch(client, *fetch, 10);
    ASSERT_TRUE(fetch->isDone());
    EXPECT_FALSE(fetch->error().empty());
}

// A server that never answers, or sends a byte now and then, is cut off by the total timeout,
// and no poll waits for it meanwhile.
TEST(HttpFetch, HangingAndTricklingServersTimeOutWithoutBlockingAPoll) {
    HttpTestServer server;
    HttpTestServer::Reply hang;
    hang.mode = Mode::Hang;
    server.set("/hang", hang);
    HttpTestServer::Reply trickle;
    trickle.mode = Mode::Trickle;
    // The body must be too long to finish within the 600 ms. Since bytes keep coming, a limit on
    // silence would not end this fetch; one on the whole transfer does.
    trickle.body = std::string(10000, 'z');
    server.set("/trickle", trickle);

    HttpClient client;
    FetchLimits limits;
    limits.totalTimeoutMs = 600;
    for (const char* path : {"/hang", "/trickle"}) {
        auto fetch = client.get(server.url(path), limits);
        const auto started = Clock::now();
        const auto longestPoll = awaitFetch(client, *fetch, 20);
        ASSERT_TRUE(fetch->isDone()) << path;
        EXPECT_NE(fetch->error().find("Timeout"), std::string::npos) << path << ": " << fetch->error();
        EXPECT_EQ(fetch->text(), "");
        // A blocking poll would have sat out the whole timeout in one call.
        EXPECT_LT(longestPoll, std::chrono::milliseconds(300)) << path;
        // Shows that the fetch ended by its 600 ms timeout and not by an early failure. The clock
        // is read after get(), so a little less is allowed.
        EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(500)) << path;
    }
}

TEST(HttpFetch, ProgressClimbsWhileABodyArrivesAndEndsAtOne) {
    HttpTestServer server;
    HttpTestServer::Reply trickle;
    trickle.mode = Mode::Trickle;
    trickle.body = std::string(12, 'p');
    server.set("/slow", trickle);
    HttpClient client;
    auto fetch = client.get(server.url("/slow"));
    float seenBetween = 0;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!fetch->isDone() && Clock::now() < end) {
        client.poll();
        // Asked again because the poll may just have ended the fetch, and progress is then 1.
        if (!fetch->isDone()) {
            EXPECT_LT(fetch->progress(), 1.0f);
            seenBetween = std::max(seenBetween, fetch->progress());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(fetch->isDone());
    EXPECT_GT(seenBetween, 0.0f);
    EXPECT_FLOAT_EQ(fetch->progress(), 1.0f);
    EXPECT_EQ(fetch->text(), std::string(12, 'p'));
}

TEST(HttpFetch, ManyAtOnceAndADroppedOneIsCancelled) {
    HttpTestServer server;
    HttpTestServer::Reply hang;
    hang.mode = Mode::Hang;
    server.set("/hang", hang);
    HttpClient client;
    std::vector<std::shared_ptr<HttpFetch>> fetches;
    for (int i = 0; i < 31; ++i) {
        server.set("/i" + std::to_string(i), 200, "body" + std::to_string(i));
        fetches.push_back(client.get(server.url("/i" + std::to_string(i))));
    }
    auto dropped = client.get(server.url("/hang"));
    EXPECT_EQ(client.inFlight(), 32);
    // poll() serves the client and not one fetch, so waiting for the first brings the others on
    // too.
    for (auto& f : fetches) awaitFetch(client, *f, 10);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(fetches[static_cast<size_t>(i)]->text(), "body" + std::to_string(i));
    EXPECT_EQ(client.inFlight(), 1);
    // Dropping the test's pointer cancels the transfer at once, with no poll between. requests()
    // counts fetches started, so it stays at 31 + 1 = 32.
    dropped.reset();
    EXPECT_EQ(client.inFlight(), 0);
    EXPECT_EQ(client.requests(), 32);
}

TEST(HttpFetch, BodyDecodedAsAnImageOnlyWhenItIsOne) {
    HttpTestServer server;
    server.set("/pic.png", 200, pngBytes(40, 30, 9));
    server.set("/pic.jpg", 200, jpegBytes(64, 48, 3));
    server.set("/not", 200, "<html>nope</html>");
    // A valid picture under a 404: the failed status alone must keep it from being offered.
    server.set("/missing.png", 404, pngBytes(4, 4));
    HttpClient client;
    struct Case {
        const char* path;
        int width;  // 0: no image
    };
    for (const Case c :
         {Case{"/pic.png", 40}, Case{"/pic.jpg", 64}, Case{"/not", 0}, Case{"/missing.png", 0}}) {
        auto fetch = client.get(server.url(c.path));
        awaitFetch(client, *fetch, 10);
        SurfacePtr img = fetch->image();
        if (c.width) {
            ASSERT_TRUE(img) << c.path << ": " << fetch->imageError();
            EXPECT_EQ(img->w, c.width);
            // PNG and JPEG come out in one pixel format, so callers need not tell them apart.
            EXPECT_EQ(img->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
        } else {
            EXPECT_FALSE(img) << c.path;
            EXPECT_FALSE(fetch->imageError().empty()) << c.path;
        }
    }
}

// The poll runs once a frame however many routines ask.
TEST(HttpFetch, WaitingFetchesShareOnePollAFrame) {
    HttpTestServer server;
    server.set("/a", 200, "a");
    long frame = 0;
    // The client gets the frame number from this function. It refers to `frame` itself, which is
    // declared first and so outlives the client.
    HttpClient client([&frame] { return frame; });
    auto a = client.get(server.url("/a"));
    auto b = client.get(server.url("/a"));
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!(a->isDone() && b->isDone()) && Clock::now() < end) {
        // Without a new frame, asking again does not move the transfers.
        const bool before = a->isDone();
        // Nothing here calls poll(): asking isDone() does it, once for each new frame number. The
        // pause gives the reply time to arrive, so a second poll within the frame would show as a
        // change below. ++frame then lets the next question poll again.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(a->isDone(), before);
        ++frame;
    }
    EXPECT_EQ(a->text(), "a");
    EXPECT_EQ(b->text(), "a");
}

}  // namespace
}  // namespace tl::test
