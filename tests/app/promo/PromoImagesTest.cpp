#include "app/promo/PromoImages.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/promo/PromoFeed.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/render/ImageCodec.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// The pictures part on its own: a cache folder, a feed handed in as text and bodies handed in as
// a download would bring them; decode time is read from a clock the test moves.
class PromoImagesTest : public ::testing::Test {
  protected:
    PromoImagesTest() : log(trace) {
        log.setEcho(false);
        images.setUp(log, dir.path(), "tapalong");
        images.clear();
        // Every reading moves the clock on by `step`: a decode or an encode costs one step.
        images.clockMs = [this] { return now += step; };
    }
    static Feed feedWith(const nlohmann::json& section) {
        return *PromoFeed::parse(nlohmann::json{{"lastNetworkUpdate", "7"}, {"tapalong", section}}.dump());
    }

    TempDir dir;
    Trace trace;
    Log log;
    PromoImages images;
    double now = 0.0;
    double step = 6.0;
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
    EXPECT_EQ(images.takeDownload(0, "a.png", png), "");
    EXPECT_EQ(readWholeFile(dir.path() / "a.png"), png);
    EXPECT_EQ(images.takeDownload(1, "b.png", jpegBytes(24, 12, 5)), "");
    const auto kept = readWholeFile(dir.path() / "b.png");
    ASSERT_TRUE(kept);
    EXPECT_EQ(ImageCodec::sniff(*kept), ImageCodec::Format::Png);
    ASSERT_TRUE(images.UIObj[0] && images.UIObj[1]);
    EXPECT_EQ(images.UIObj[1]->w, 24);
    EXPECT_NE(images.takeDownload(2, "c.png", "<html>not a picture</html>"), "");
    EXPECT_FALSE(images.UIObj[2]);
    EXPECT_FALSE(fs::exists(dir.path() / "c.png"));
    EXPECT_FALSE(images.complete());
    EXPECT_TRUE(images.takeCached(3, "a.png"));
    EXPECT_FALSE(images.takeCached(4, "c.png")) << "no such file";
}

// The frame's decode budget: a decode starts only while the frame has time left, whether the
// picture comes from the cache or the network, so 31 arrivals spread over frames.
TEST_F(PromoImagesTest, DecodesShareOneBudgetPerFrame) {
    const std::string png = pngBytes(8, 8);
    for (int k = 0; k < PromoImages::kImages; k += 2)
        ASSERT_TRUE(writeFileAtomically(dir.path() / ("cached" + std::to_string(k)), png));
    std::vector<int> waiting;
    for (int k = 0; k < PromoImages::kImages; ++k) waiting.push_back(k);
    const int perFrame = static_cast<int>(std::ceil(PromoImages::kDecodeBudgetMs / step));
    long frame = 0;
    while (!waiting.empty() && frame < 100) {
        ++frame;
        int decoded = 0;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (!images.hasDecodeTime(frame)) break;
            const int k = *it;
            if (k % 2 == 0)
                EXPECT_TRUE(images.takeCached(k, "cached" + std::to_string(k)));
            else
                EXPECT_EQ(images.takeDownload(k, "got" + std::to_string(k), png), "");
            ++decoded;
            it = waiting.erase(it);
        }
        EXPECT_LE(decoded, perFrame) << "frame " << frame;
        EXPECT_GE(decoded, 1) << "every frame gets at least one decode";
    }
    EXPECT_TRUE(images.complete());
    EXPECT_EQ(frame, (PromoImages::kImages + perFrame - 1) / perFrame);
    // One picture that takes longer than the whole budget still gets a frame of its own.
    step = 3 * PromoImages::kDecodeBudgetMs;
    EXPECT_TRUE(images.hasDecodeTime(++frame));
    EXPECT_EQ(images.takeDownload(0, "big", png), "");
    EXPECT_FALSE(images.hasDecodeTime(frame));
    EXPECT_TRUE(images.hasDecodeTime(frame + 1));
}

}  // namespace
}  // namespace tl::test
