#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "app/promo/CanvasCrossPromo.h"
#include "engine/base/Files.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/LinkOpener.h"
#include "engine/render/Image.h"
#include "engine/render/ImageDecoder.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"
#include "engine/ui/TextLabel.h"
#include "scenes/PromoPanel.h"
#include "support/AppWiring.h"
#include "support/HttpTestServer.h"
#include "support/ImageFixtures.h"
#include "support/PromoFeed.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using WallClock = std::chrono::steady_clock;

constexpr int kImages = PromoImages::kImages;

// Runs of the level screen's promo panel on one data folder, against a real server.
class Promo : public ::testing::Test {
  protected:
    TempDir root;  // the data folder is root/data, so a file beside it would be one outside
    HttpTestServer server;
    std::unique_ptr<TestEngine> te;
    WallClock::duration longestFrame{};

    fs::path data() const { return root.path() / "data"; }

    // A fresh run of the app on the same data folder.
    void start(json settings = json::object()) {
        te.reset();
        fs::create_directories(data());
        te = std::make_unique<TestEngine>(TestOptions{.dataDir = data()});
        json values = {{"url", server.url("/feed.json")}, {"AppID", "tapalong"}};
        values.update(settings);
        // Decodes asked for in a frame are done by the next, as in a headless run.
        Engine& engine = **te;
        engine.addService(std::make_shared<ImageDecoder>([&engine] { return engine.frame(); }, true));
        wireApp(*te, {.settings = values, .scenes = false});
        te->build(buildPromoPanel, "Promo");
        longestFrame = {};
    }
    CanvasCrossPromo* promo() const {
        SceneObject* o = (*te)->scenes().find("CrossPromo");
        return o ? o->get<CanvasCrossPromo>() : nullptr;
    }
    bool readyShown() const { return promo()->btnReady && promo()->btnReady->activeSelf(); }
    int filledSlots() const {
        int n = 0;
        for (const auto& s : promo()->images().UIObj) n += s != nullptr;
        return n;
    }
    std::string version() const { return (*te)->service<PrefStore>()->getString("jsonversion"); }

    // One frame, with the network given a moment; the longest frame is kept.
    void frame() {
        const auto before = WallClock::now();
        te->frames(1);
        longestFrame = std::max(longestFrame, WallClock::now() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Frames until done() holds; the number of frames it took, or -1.
    int until(const std::function<bool()>& done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return i;
            frame();
        }
        return done() ? maxFrames : -1;
    }
    // Frames until no transfer has been running for a few frames in a row.
    void settle() {
        int quiet = 0;
        until([&] { return (quiet = (*te)->service<HttpClient>()->inFlight() == 0 ? quiet + 1 : 0) > 5; });
    }
    // Game time passes without waiting for the network.
    void seconds(double s) { te->seconds(s); }
    // Game times of the debug-log lines that start with `prefix`.
    std::vector<double> logTimes(const std::string& prefix) const {
        std::vector<double> times;
        for (const auto& e : (*te)->trace().events())
            if (e["event"] == "log" && e["text"].get<std::string>().rfind(prefix, 0) == 0)
                times.push_back(e["t"].get<double>());
        return times;
    }
    std::set<std::string> cacheFiles() const {
        std::set<std::string> names;
        for (const auto& f : fs::directory_iterator(data()))
            if (f.is_regular_file() && f.path().filename().string().rfind(StoreDatabase::kFileName, 0) != 0)
                names.insert(f.path().filename().string());
        return names;
    }
    int imageHits(const std::string& version) const { return server.hitsWithPrefix("/" + version + "/"); }
    void expectNothingOutsideTheDataFolder() const {
        // The picture cache of the shipped art keeps its own folder there.
        const fs::path pictures = data() / "cache" / "pictures";
        for (const auto& f : fs::recursive_directory_iterator(root.path()))
            if (!f.is_directory() && f.path().parent_path() != pictures) {
                EXPECT_EQ(f.path().parent_path(), data()) << f.path();
            }
    }
};

TEST_F(Promo, FirstRunWithoutNetworkStoresNothingAndOffersNoPanel) {
    const int closed = [] {
        HttpTestServer gone;
        return gone.port();
    }();
    start({{"url", "http://127.0.0.1:" + std::to_string(closed) + "/feed.json"}});
    settle();
    frame();
    EXPECT_FALSE(readyShown());
    EXPECT_FALSE(promo()->CrossPromoCanvas->activeSelf());
    EXPECT_TRUE(cacheFiles().empty());
    EXPECT_EQ(version(), "");
    EXPECT_FALSE((*te)->service<PrefStore>()->hasKey("jsonversion"));
}

TEST_F(Promo, AnEmptyAddressBuildsNoPanelAndContactsNoOne) {
    servePromo(server, promoFeed(server, "v1"));
    start({{"url", ""}});
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(promo(), nullptr);
    EXPECT_EQ((*te)->scenes().find("PromoButton"), nullptr);
    EXPECT_EQ(server.totalHits(), 0);
}

TEST_F(Promo, FirstRunOnlineCachesTheFeedAndEveryImage) {
    const json feed = promoFeed(server, "v1");
    servePromo(server, feed);
    start();
    frame();
    EXPECT_FALSE(readyShown());
    EXPECT_FALSE(promo()->CrossPromoCanvas->activeSelf());
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    EXPECT_EQ(version(), "v1");
    EXPECT_EQ(readWholeFile(data() / "crosspromo.json"), feed.dump()) << "the exact body";
    // Both routines fetch the feed on a first run; each image once.
    EXPECT_EQ(server.hits("/feed.json"), 2);
    EXPECT_EQ(imageHits("v1"), kImages);
    const auto files = cacheFiles();
    EXPECT_EQ(files.size(), static_cast<size_t>(kImages + 1));
    for (int k = 1; k <= kImages; ++k) {
        // AppID "_" name "_v" version ".png"
        const std::string file = "tapalong_" + safeFileNamePart(promoImageName(k)) + "_vv1.png";
        ASSERT_TRUE(files.count(file)) << file;
        std::string error;
        SurfacePtr cached = ImageCodec::decode(*readWholeFile(data() / file), &error);
        ASSERT_TRUE(cached) << error;
        EXPECT_EQ(cached->w, 16 + k) << "image " << k << " in its own file";
        ASSERT_TRUE(promo()->images().UIObj[static_cast<size_t>(k - 1)]);
        EXPECT_EQ(promo()->images().UIObj[static_cast<size_t>(k - 1)]->w, 16 + k) << "slot " << k - 1;
    }
    EXPECT_FALSE(promo()->images().UIObj[31]) << "the last slot stays empty";
    EXPECT_EQ(promo()->images().AppName[8], "App 9");
}

// Pictures that arrive together from the network, one of them 4096x2048, are decoded off the
// frame thread and taken in over frames, at most a frame's turns in each; the large one too.
TEST_F(Promo, PicturesFromTheNetworkAreTakenInWithinEachFramesTurns) {
    const json feed = promoFeed(server, "v1");
    servePromo(server, feed);
    const std::string large = pngBytes(4096, 2048, 9);
    server.set("/v1/img1.png", 200, large);
    start();
    // Frames until the feed is in and every picture asked for (both feed fetches, then 31)...
    auto client = [&] { return (*te)->service<HttpClient>(); };
    ASSERT_GE(until([&] { return client() && client()->requests() >= 2 + kImages; }), 0);
    // ...then every one of them arrives before the routines look again.
    for (int spins = 0; client()->inFlight() > 0 && spins < 10'000'000; ++spins) client()->poll();
    ASSERT_EQ(client()->inFlight(), 0);
    int frames = 0;
    for (int before = filledSlots(); before < kImages && frames < 60; ++frames) {
        te->frames(1);
        const int now = filledSlots();
        EXPECT_LE(now - before, PromoImages::kTakenPerFrame) << "frame " << frames;
        before = now;
    }
    EXPECT_EQ(filledSlots(), kImages);
    EXPECT_GE(frames, kImages / PromoImages::kTakenPerFrame) << "the arrivals spread over frames";
    const SurfacePtr& big = promo()->images().UIObj[0];
    ASSERT_TRUE(big);
    EXPECT_EQ(big->w, 4096);
    EXPECT_EQ(readWholeFile(data() / promoImageFile(1, "v1")), large) << "kept as it came";
}

TEST_F(Promo, ASecondRunIsReadyFromTheCacheWithinTheFirstFrames) {
    servePromo(server, promoFeed(server, "v1"));
    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    settle();
    server.resetHits();

    for (bool online : {true, false}) {
        if (!online) server.set("/feed.json", 404, "gone");
        start();
        const int frames = until([&] { return readyShown(); }, 10);
        EXPECT_GE(frames, 0) << (online ? "online" : "offline");
        EXPECT_LE(frames, 3);
        settle();
        EXPECT_EQ(imageHits("v1"), 0) << "no image is fetched again";
        EXPECT_EQ(version(), "v1");
    }
    EXPECT_EQ(server.hits("/feed.json"), 2) << "only the version check, once a run";
}

TEST_F(Promo, ANewVersionIsShownFromTheNextStartAndKeepsTheOldFiles) {
    servePromo(server, promoFeed(server, "v1"));
    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    settle();
    const auto v1Files = cacheFiles();

    const json v2 = promoFeed(server, "v2");
    servePromo(server, v2);
    start();  // shows v1 from the cache, finds v2
    ASSERT_GE(until([&] { return readyShown(); }, 10), 0);
    settle();
    EXPECT_EQ(version(), "v2");
    EXPECT_EQ(readWholeFile(data() / "crosspromo.json"), v2.dump());
    EXPECT_EQ(imageHits("v2"), 0) << "the new feed waits for the next load";

    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    EXPECT_EQ(imageHits("v2"), kImages);
    const auto files = cacheFiles();
    for (const auto& f : v1Files) EXPECT_TRUE(files.count(f)) << "old file kept: " << f;
    EXPECT_EQ(files.size(), v1Files.size() + kImages);
    EXPECT_TRUE(files.count("tapalong_pic1_vv2.png"));
}

TEST_F(Promo, TwoImagesWithOneNameShareOneFile) {
    json feed = promoFeed(server, "v1");
    feed["tapalong"]["image10GameBg"] = "pic8";  // the same name as image 8
    servePromo(server, feed);
    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    settle();
    EXPECT_EQ(cacheFiles().size(), static_cast<size_t>(kImages));  // 30 images and the feed

    server.resetHits();
    start();
    ASSERT_GE(until([&] { return readyShown(); }, 10), 0);
    settle();
    EXPECT_EQ(imageHits("v1"), 0);
    // Both slots come from the one file.
    ASSERT_TRUE(promo()->images().UIObj[7] && promo()->images().UIObj[9]);
    EXPECT_EQ(promo()->images().UIObj[7]->w, promo()->images().UIObj[9]->w);
}

TEST_F(Promo, AFailedImageRestartsTheLoadAfterAGrowingPause) {
    servePromo(server, promoFeed(server, "v1"));
    // Slow to fail the first time, so the others are all in their files before the first restart;
    // quick after that, so the time between failures is the pause.
    HttpTestServer::Reply busy;
    busy.status = 500;
    busy.body = "busy";
    busy.mode = HttpTestServer::Mode::Slow;
    busy.delayMs = 2000;
    server.set("/v1/img5.png", busy);
    start();
    const std::string failure = "HTTP 500 tapalong " + server.url("/v1/img5.png");
    ASSERT_GE(until([&] { return logTimes(failure).size() == 1; }, 3000), 0);
    server.set("/v1/img5.png", 500, "busy");
    // What is in its file by now is never fetched again.
    std::map<std::string, int> cachedHits;
    for (int k = 1; k <= kImages; ++k) {
        if (fs::exists(data() / promoImageFile(k, "v1")))
            cachedHits["/v1/img" + std::to_string(k) + ".png"] =
                server.hits("/v1/img" + std::to_string(k) + ".png");
    }
    EXPECT_FALSE(cachedHits.empty());
    // Four attempts: the first, then after 5 s, 10 s and 20 s.
    ASSERT_GE(until([&] { return logTimes(failure).size() >= 4; }, 3000), 0);
    const auto times = logTimes(failure);
    for (size_t i = 1; i < 4; ++i) {
        const double pause = CanvasCrossPromo::kFirstRetryPause * static_cast<double>(1 << (i - 1));
        // The trace rounds game times to 0.1 ms, so an exact pause may read a hair short.
        EXPECT_GE(times[i] - times[i - 1], pause - 1e-3) << "attempt " << i + 1;
        // Game time also runs while the refused fetch is on its way, more of it on a busy machine;
        // half a pause of slack still tells doubling from a flat or a quadrupling pause.
        EXPECT_LT(times[i] - times[i - 1], pause * 1.5) << "attempt " << i + 1;
    }
    EXPECT_FALSE(readyShown());
    settle();
    EXPECT_EQ(server.hits("/v1/img5.png"), 4);
    for (const auto& [path, hits] : cachedHits) EXPECT_EQ(server.hits(path), hits) << path;
    EXPECT_EQ(server.hits("/feed.json"), 2) << "a restart reads the cached feed";

    server.set("/v1/img5.png", 200, pngBytes(21, 16, 5));
    seconds(40.1);
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    EXPECT_EQ(promo()->images().UIObj[4]->w, 21);
    EXPECT_EQ(promo()->retryPause(), CanvasCrossPromo::kFirstRetryPause);
}

TEST_F(Promo, ThePauseStopsGrowingAtTenMinutes) {
    servePromo(server, promoFeed(server, "v1"));
    server.set("/v1/img2.png", 404, "");
    start();
    settle();
    double total = 0;
    for (int i = 0; i < 9; ++i) {
        const double pause = promo()->retryPause();
        total += pause;
        seconds(pause + 0.1);
        settle();
    }
    EXPECT_EQ(server.hits("/v1/img2.png"), 10);
    EXPECT_EQ(promo()->retryPause(), CanvasCrossPromo::kLongestRetryPause);
    EXPECT_LT(total, 5.0 * (1 << 9)) << "capped, not doubled every time";
}

// What a server may send, and what must come of it: nothing outside the data folder, nothing
// broken kept, no frame held up.
struct Hostile {
    const char* name;
    std::function<void(HttpTestServer&, json&)> setup;  // given the server and the v1 feed
    bool ready;                                         // the panel is offered all the same
    std::function<void(const fs::path& data)> check = nullptr;
};
void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

std::string feedFile(const fs::path& data) {
    return readWholeFile(data / "crosspromo.json").value_or("");
}

void setImage(HttpTestServer& server, int k, int status, std::string body, HttpTestServer::Mode mode = {}) {
    HttpTestServer::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.mode = mode;
    server.set("/v1/img" + std::to_string(k) + ".png", r);
}

const Hostile kHostile[] = {
    {"NameClimbsOut", [](HttpTestServer&, json& f) { f["tapalong"]["image1Background"] = "../../escaped"; },
     true},
    {"NameIsAPath", [](HttpTestServer&, json& f) { f["tapalong"]["image2Header"] = "/tmp/abs/path"; }, true},
    {"NameWithSlashes", [](HttpTestServer&, json& f) { f["tapalong"]["image3CloseButton"] = "a/b\\c"; },
     true},
    {"EmptyName", [](HttpTestServer&, json& f) { f["tapalong"]["image4app1"] = ""; }, true},
    {"VersionClimbsOut", [](HttpTestServer&, json& f) { f["lastNetworkUpdate"] = "../../v"; }, true},
    {"NumberVersion", [](HttpTestServer&, json& f) { f["lastNetworkUpdate"] = 20240601; }, true,
     [](const fs::path& d) { EXPECT_TRUE(fs::exists(d / "tapalong_pic1_v20240601.png")); }},
    {"Feed404", [](HttpTestServer& s, json& f) { s.set("/feed.json", 404, f.dump()); }, false},
    {"Feed500", [](HttpTestServer& s, json& f) { s.set("/feed.json", 500, f.dump()); }, false},
    {"FeedGarbage", [](HttpTestServer& s, json&) { s.set("/feed.json", 200, "<html>\x01\xFF garbage"); },
     false},
    {"FeedTruncated", [](HttpTestServer& s, json& f) { s.set("/feed.json", 200, f.dump().substr(0, 300)); },
     false},
    {"FeedNotAnObject", [](HttpTestServer& s, json&) { s.set("/feed.json", 200, "[1, 2, 3]"); }, false},
    {"FeedWithoutVersion",
     [](HttpTestServer& s, json& f) {
         f.erase("lastNetworkUpdate");
         s.set("/feed.json", 200, f.dump());
     },
     false},
    {"FeedOverTheLimit",
     [](HttpTestServer& s, json& f) {
         f["padding"] = std::string(2u << 20, ' ');
         s.set("/feed.json", 200, f.dump());
     },
     false},
    {"FeedNeverAnswers",
     [](HttpTestServer& s, json&) {
         HttpTestServer::Reply hang;
         hang.mode = HttpTestServer::Mode::Hang;
         s.set("/feed.json", hang);
     },
     false},
    {"SectionMissing", [](HttpTestServer&, json& f) { f.erase("tapalong"); }, false},
    {"NameMissing", [](HttpTestServer&, json& f) { f["tapalong"].erase("image7MidTitle"); }, false},
    {"AddressMissing", [](HttpTestServer&, json& f) { f["tapalong"].erase("image12DownloadURL"); }, false},
    {"AddressNotHttp",
     [](HttpTestServer&, json& f) { f["tapalong"]["image6DownloadURL"] = "file:///etc/passwd"; }, false},
    {"Image404", [](HttpTestServer& s, json&) { setImage(s, 9, 404, pngBytes(25, 16)); }, false},
    {"ImageIsGarbage", [](HttpTestServer& s, json&) { setImage(s, 10, 200, "<html>not a picture</html>"); },
     false},
    {"ImageTruncated",
     [](HttpTestServer& s, json&) { setImage(s, 11, 200, pngBytes(27, 16, 11).substr(0, 60)); }, false},
    {"ImageHuge",
     [](HttpTestServer& s, json&) {
         std::string png = pngBytes(28, 16, 12);
         png[16] = png[20] = 0x01;  // the header claims about 16 million pixels a side
         setImage(s, 12, 200, png);
     },
     false},
    {"ImageOverTheLimit", [](HttpTestServer& s, json&) { setImage(s, 13, 200, std::string(9u << 20, 'x')); },
     false},
    {"ImageNeverAnswers",
     [](HttpTestServer& s, json&) { setImage(s, 14, 200, "", HttpTestServer::Mode::Hang); }, false},
};

class PromoHostile : public Promo, public ::testing::WithParamInterface<Hostile> {};

TEST_P(PromoHostile, KeepsTheCacheSound) {
    json feed = promoFeed(server, "v1");
    servePromo(server, feed);
    GetParam().setup(server, feed);
    // The feed cases answer the feed themselves; the others change what it says.
    if (!std::string(GetParam().name).starts_with("Feed")) server.set("/feed.json", 200, feed.dump());
    start();
    settle();
    EXPECT_EQ(readyShown(), GetParam().ready);
    // A frame that waited for a server that never answers would sit out a whole fetch limit
    // (30 s for the feed, 60 s for a picture); a busy machine alone stays well under 10 s.
    EXPECT_LT(longestFrame, std::chrono::seconds(10)) << "a frame waited for the network";
    const bool feedCase = std::string(GetParam().name).starts_with("Feed");
    if (feedCase) {
        EXPECT_EQ(version(), "");
    }

    // The folder is read as the next start finds it, once this run has ended: a failed picture
    // gives up the load, and the other pictures' decodes go on writing their files on the
    // decoder's workers, each through a temporary file beside it, until the engine ends them.
    te.reset();
    expectNothingOutsideTheDataFolder();
    const std::string cached = feedFile(data());
    if (!cached.empty()) {
        EXPECT_EQ(cached, feed.dump()) << "only a feed that parses is kept";
    }
    if (feedCase) {
        EXPECT_EQ(cached, "");
    }
    for (const auto& f : cacheFiles()) {
        if (f == "crosspromo.json") continue;
        EXPECT_TRUE(f.ends_with(".png")) << f;
        EXPECT_TRUE(ImageCodec::decode(*readWholeFile(data() / f))) << "every kept image decodes: " << f;
    }
    if (GetParam().check) GetParam().check(data());
}

INSTANTIATE_TEST_SUITE_P(Table, PromoHostile, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Promo, ACachedFeedIsOnlyReplacedByOneThatParses) {
    const json v1 = promoFeed(server, "v1");
    servePromo(server, v1);
    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    settle();
    json v2 = promoFeed(server, "v2");
    for (const std::string& bad : {std::string("{\"lastNetworkUpdate\": \"v2\", "), std::string("null"),
                                   std::string("{\"tapalong\": {}}"), std::string("")}) {
        server.set("/feed.json", 200, bad);
        start();
        ASSERT_GE(until([&] { return readyShown(); }, 10), 0) << bad;
        settle();
        EXPECT_EQ(feedFile(data()), v1.dump()) << bad;
        EXPECT_EQ(version(), "v1");
    }
    server.set("/feed.json", 503, v2.dump());
    start();
    settle();
    EXPECT_EQ(feedFile(data()), v1.dump()) << "not from an error answer";
}

TEST_F(Promo, EveryPictureIsCachedAsPng) {
    servePromo(server, promoFeed(server, "v1"));
    setImage(server, 9, 200, jpegBytes(40, 30, 9));
    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    settle();
    const std::string jpegFile = *readWholeFile(data() / promoImageFile(9, "v1"));
    EXPECT_EQ(ImageCodec::sniff(jpegFile), ImageCodec::Format::Png) << "a JPEG is encoded as PNG";
    EXPECT_EQ(ImageCodec::peekSize(jpegFile), (std::pair{40, 30}));
    EXPECT_EQ(readWholeFile(data() / promoImageFile(1, "v1")), pngBytes(17, 16, 1))
        << "a PNG is kept as it came";
}

TEST_F(Promo, AnUnreadableCachedImageIsFetchedAgain) {
    servePromo(server, promoFeed(server, "v1"));
    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    settle();
    writeFileAtomically(data() / "tapalong_pic1_vv1.png", "scribbled over");
    server.resetHits();
    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    settle();
    EXPECT_EQ(imageHits("v1"), 1);
    EXPECT_TRUE(ImageCodec::decode(*readWholeFile(data() / "tapalong_pic1_vv1.png")));
}

TEST_F(Promo, OpeningThePanelFillsEveryPictureAndCaptionOnce) {
    servePromo(server, promoFeed(server, "v1"));
    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    CanvasCrossPromo& p = *promo();
    frame();
    EXPECT_EQ(p.Icon[0]->sprite, nullptr) << "nothing is filled before the panel opens";

    p.startShowing();
    EXPECT_TRUE(p.CrossPromoCanvas->activeSelf());
    frame();
    EXPECT_TRUE(p.showing);
    auto widthOf = [](const Image* img) { return img && img->sprite ? img->sprite->width : 0; };
    const Image* fixed[] = {p.Background,      p.Header,    p.closebtn,     p.MainHeadline,
                            p.MainDownLoadBtn, p.WhiteLine, p.WhiteLineText};
    for (int slot = 0; slot < 7; ++slot) EXPECT_EQ(widthOf(fixed[slot]), 17 + slot) << "slot " << slot;
    for (int t = 0; t < CanvasCrossPromo::kTiles; ++t) {
        const auto i = static_cast<size_t>(t);
        EXPECT_EQ(widthOf(p.Iconbg[i]), 16 + 8 + 2 * t) << "tile " << t + 1 << " background";
        EXPECT_EQ(widthOf(p.Icon[i]), 16 + 9 + 2 * t) << "tile " << t + 1 << " icon";
        EXPECT_EQ(p.IconName[i]->text(), "App " + std::to_string(9 + 2 * t));
        EXPECT_EQ(p.Iconbg[i]->sprite->name, PromoImages::kImageKeys[7 + 2 * i]);
    }
    // Closing and opening again keeps the sprites it made.
    const SpriteRef first = p.Icon[0]->sprite;
    p.OnDestroyClose();
    EXPECT_FALSE(p.CrossPromoCanvas->activeSelf());
    frame();
    p.startShowing();
    frame();
    EXPECT_EQ(p.Icon[0]->sprite, first);
}

TEST_F(Promo, PressingAnAppAsksTheGateAndOnlyItsAnswerOpensTheLink) {
    servePromo(server, promoFeed(server, "v1"));
    start();
    ASSERT_GE(until([&] { return readyShown(); }), 0);
    CanvasCrossPromo& p = *promo();
    const size_t from = te->mark();
    p.pressBtnLink(5);  // no link member for 5: nothing is asked
    EXPECT_EQ(te->count("publish", "PARENTGATE"), 0);

    p.pressBtnLink(11);
    EXPECT_EQ(p.linktogo, "https://play.google.com/store/apps/details?id=com.example.app11");
    const auto asks = [&] {
        int n = 0;
        for (size_t i = from; i < te->mark(); ++i) {
            const auto& e = (*te)->trace().events()[i];
            if (e["event"] == "publish" && e["type"] == "PARENTGATE") {
                EXPECT_EQ(e["data"], "CROSSPROMO");
                ++n;
            }
        }
        return n;
    };
    EXPECT_EQ(asks(), 1);
    EXPECT_EQ(te->count("url"), 0) << "nothing opens before the gate answers";
    (*te)->bus().publish(nullptr, "OnGoToLink", 0);
    ASSERT_EQ(te->count("url"), 1);
    for (const auto& e : (*te)->trace().events())
        if (e["event"] == "url") {
            EXPECT_EQ(e["url"], p.linktogo);
        }

    // Disabled, it no longer listens.
    p.setEnabled(false);
    (*te)->bus().publish(nullptr, "OnGoToLink", 0);
    EXPECT_EQ(te->count("url"), 1);
}

}  // namespace
}  // namespace tl::test
