#include "app/promo/PromoImages.h"

#include <gtest/gtest.h>

#include <numeric>

#include "app/promo/PromoFeed.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/ImageDecoder.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// The pictures part on its own: a cache folder, a feed handed in as text and bodies handed in as
// a download would bring them; frames are numbered by the test, and a decode asked for in one
// frame is done by the next.
class PromoImagesTest : public ::testing::Test {
  protected:
    PromoImagesTest()
        : log(trace),
          decoder(
              workers, [this] { return frame; }, true) {
        log.setEcho(false);
        images.setUp(log, dir.path(), "tapalong", decoder);
        images.clear();
    }
    static Feed feedWith(const nlohmann::json& section) {
        return *PromoFeed::parse(nlohmann::json{{"lastNetworkUpdate", "7"}, {"tapalong", section}}.dump());
    }
    // The next frame's turn for a slot whose decode was asked for.
    void nextTurn(int slot) {
        ++frame;
        ASSERT_TRUE(images.hasTurn(slot, frame));
    }
    std::string download(int slot, const std::string& file, const std::string& body) {
        images.startDownload(slot, file, body);
        nextTurn(slot);
        return images.takeDownload(slot);
    }
    bool cached(int slot, const std::string& file) {
        images.startCached(slot, file);
        nextTurn(slot);
        return images.takeCached(slot);
    }

    TempDir dir;
    Trace trace;
    Log log;
    long frame = 0;
    WorkerPool workers;
    ImageDecoder decoder;
    PromoImages images;
};

TEST_F(PromoImagesTest, EachPictureComesFromItsFileOrItsAddress) {
    const Feed feed = feedWith({{"image1Background", "bg"},
                                {"image1DownloadURL", "http://127.0.0.1:9/bg.png"},
                                {"image2Header", "head"},
                                {"image2DownloadURL", "http://127.0.0.1:9/head.png"},
                                {"image3CloseButton", "close"}});
    ASSERT_TRUE(writeFileAtomically(dir.path() / "tapalong_head_v7.png", pngBytes(4, 4)));
    struct Case {
        int slot;
        bool named;
        const char* file;
        bool cached;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {0, true, "tapalong_bg_v7.png", false, "http://127.0.0.1:9/bg.png"},
        {1, true, "tapalong_head_v7.png", true, "http://127.0.0.1:9/head.png"},
        {2, true, "tapalong_close_v7.png", false, std::nullopt},
        {3, false, "", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const PromoImages::Source s = images.source(feed, c.slot);
        EXPECT_EQ(s.named, c.named);
        EXPECT_EQ(s.file, c.file);
        EXPECT_EQ(s.cached, c.cached);
        EXPECT_EQ(s.address, c.address);
    }
    EXPECT_EQ(images.AppName[1], "head");
    EXPECT_EQ(images.AppName[3], "");
}

// A download is kept so that the next run reads it back: a PNG as it came, a JPEG as PNG; a body
// that is no picture fills nothing and keeps nothing.
TEST_F(PromoImagesTest, ADownloadFillsItsSlotAndIsKeptAsPng) {
    const std::string png = pngBytes(20, 10, 3);
    EXPECT_EQ(download(0, "a.png", png), "");
    EXPECT_EQ(readWholeFile(dir.path() / "a.png"), png);
    EXPECT_EQ(download(1, "b.png", jpegBytes(24, 12, 5)), "");
    const auto kept = readWholeFile(dir.path() / "b.png");
    ASSERT_TRUE(kept);
    EXPECT_EQ(ImageCodec::sniff(*kept), ImageCodec::Format::Png);
    ASSERT_TRUE(images.UIObj[0] && images.UIObj[1]);
    EXPECT_EQ(images.UIObj[1]->w, 24);
    EXPECT_NE(download(2, "c.png", "<html>not a picture</html>"), "");
    EXPECT_FALSE(images.UIObj[2]);
    EXPECT_FALSE(fs::exists(dir.path() / "c.png"));
    EXPECT_FALSE(images.complete());
    EXPECT_TRUE(cached(3, "a.png"));
    EXPECT_FALSE(cached(4, "c.png")) << "no such file";
    EXPECT_FALSE(images.UIObj[4]);
}

// A slot's picture is taken only once its decode is done, and a frame takes at most its turns,
// whether the pictures come from the cache or the network, so 31 arrivals spread over frames.
TEST_F(PromoImagesTest, DecodedPicturesAreTakenWithinEachFramesTurns) {
    const std::string png = pngBytes(8, 8);
    for (int k = 0; k < PromoImages::kImages; k += 2)
        ASSERT_TRUE(writeFileAtomically(dir.path() / ("cached" + std::to_string(k)), png));
    ++frame;
    for (int k = 0; k < PromoImages::kImages; ++k) {
        if (k % 2 == 0)
            images.startCached(k, "cached" + std::to_string(k));
        else
            images.startDownload(k, "got" + std::to_string(k), png);
    }
    std::vector<int> waiting(PromoImages::kImages);
    std::iota(waiting.begin(), waiting.end(), 0);
    long frames = 0;
    while (!waiting.empty() && frames < 100) {
        ++frame;
        ++frames;
        int taken = 0;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (!images.hasTurn(*it, frame)) break;
            const int k = *it;
            if (k % 2 == 0)
                EXPECT_TRUE(images.takeCached(k));
            else
                EXPECT_EQ(images.takeDownload(k), "");
            ++taken;
            it = waiting.erase(it);
        }
        EXPECT_LE(taken, PromoImages::kTakenPerFrame) << "frame " << frame;
        EXPECT_GE(taken, 1) << "every frame takes at least one";
    }
    EXPECT_TRUE(images.complete());
    EXPECT_EQ(frames, (PromoImages::kImages + PromoImages::kTakenPerFrame - 1) / PromoImages::kTakenPerFrame);
}

}  // namespace
}  // namespace tl::test
