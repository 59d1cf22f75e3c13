#include "engine/render/ImageDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/base/Files.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;
using Request = ImageDecoder::Request;

// Polls a job as the frame thread does, a frame at a time, until it is done; false when it never
// is (a guard against a lost job, not a speed check).
bool pollUntilDone(ImageDecoder::Job& job) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!job.done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The largest picture taken, decoded on a worker and kept as it came, while the asking thread
// only polls.
TEST(ImageDecoder, ALargePictureIsDecodedAndKeptOffTheAskingThread) {
    TempDir dir;
    const std::string png = pngBytes(4096, 2048, 4);
    WorkerPool workers;
    ImageDecoder decoder(workers);
    auto job = decoder.decode(Request::ofBytes(png, {}, dir.path() / "big.png"));
    ASSERT_TRUE(pollUntilDone(*job));
    const ImageDecoder::Result r = job->take();
    ASSERT_TRUE(r.picture) << r.error;
    EXPECT_EQ(r.picture->w, 4096);
    EXPECT_EQ(r.picture->h, 2048);
    EXPECT_EQ(r.picture->format->format, SDL_PIXELFORMAT_RGBA32);
    EXPECT_EQ(redAt(*r.picture, 100, 7), redAt(*patternSurface(4096, 2048, 4), 100, 7));
    EXPECT_NE(r.decodedOn, std::this_thread::get_id());
    EXPECT_EQ(readWholeFile(dir.path() / "big.png"), png);
    EXPECT_EQ(r.keepError, "");
}

// What ImageCodec refuses is refused here too, with its reason, and nothing is kept; a JPEG is
// kept as PNG.
TEST(ImageDecoder, RefusesWhatTheCodecRefusesAndKeepsOnlyPictures) {
    TempDir dir;
    const std::string png = pngBytes(30, 20, 1);
    struct Case {
        const char* name;
        ImageDecoder::Request request;
        bool decodes;
    };
    const Case cases[] = {
        {"png", Request::ofBytes(png, {}, dir.path() / "png"), true},
        {"jpeg", Request::ofBytes(jpegBytes(32, 16, 2), {}, dir.path() / "jpeg"), true},
        {"from a file", Request::ofFile(dir.path() / "png"), true},
        {"no such file", Request::ofFile(dir.path() / "missing"), false},
        {"not a picture", Request::ofBytes("<html></html>", {}, dir.path() / "html"), false},
        {"truncated", Request::ofBytes(png.substr(0, png.size() - 20), {}, dir.path() / "cut"), false},
        {"over the limits", Request::ofBytes(png, ImageLimits{25, 1LL << 20}, dir.path() / "wide"), false},
    };
    WorkerPool workers;
    ImageDecoder decoder(workers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = decoder.decode(c.request);
        ASSERT_TRUE(pollUntilDone(*job));
        const ImageDecoder::Result r = job->take();
        EXPECT_EQ(r.picture != nullptr, c.decodes) << r.error;
        EXPECT_EQ(r.error.empty(), c.decodes) << r.error;
        if (c.request.keepAs.empty()) continue;
        const auto kept = readWholeFile(c.request.keepAs);
        EXPECT_EQ(kept.has_value(), c.decodes);
        if (kept) {
            EXPECT_EQ(ImageCodec::sniff(*kept), ImageCodec::Format::Png);
        }
    }
}

// Waiting for results: a job asked for in one frame is not waited for in that frame, and is done
// at the first poll of the next, whatever the machine's speed.
TEST(ImageDecoder, WaitingForResultsDoneByTheNextFrame) {
    long frame = 1;
    WorkerPool workers;
    ImageDecoder decoder(
        workers, [&frame] { return frame; }, true);
    std::vector<std::shared_ptr<ImageDecoder::Job>> jobs;
    jobs.reserve(12);
    for (int k = 0; k < 12; ++k) jobs.push_back(decoder.decode(Request::ofBytes(pngBytes(300 + k, 200, k))));
    ++frame;
    for (auto& job : jobs) {
        EXPECT_TRUE(job->done());
        EXPECT_EQ(job->take().picture->w, 300 + (&job - jobs.data()));
    }
}

// A decoder closed with work queued and running stops cleanly; the jobs it never ran stay
// not done.
TEST(ImageDecoder, ClosingWithWorkQueuedStopsCleanly) {
    std::vector<std::shared_ptr<ImageDecoder::Job>> jobs;
    const std::string png = pngBytes(1024, 1024, 3);
    {
        WorkerPool workers;
        ImageDecoder decoder(workers);
        for (int k = 0; k < 8; ++k) jobs.push_back(decoder.decode(Request::ofBytes(png)));
    }
    for (auto& job : jobs)
        if (job->done()) {
            EXPECT_TRUE(job->take().picture);
        }
}

}  // namespace
}  // namespace tl::test
