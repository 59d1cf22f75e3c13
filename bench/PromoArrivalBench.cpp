// Promo pictures arriving from the network: 31 bodies at once, one of them 4096×2048, handed to the
// decoder and taken into their slots frame by frame as the panel's routines do once their
// downloads end (the transfers themselves run in the background and cost no frame time). Frames
// come every 33 ms, as in a window; a frame's time is what the frame thread spends on the
// pictures. Beside it, from the same run, the big picture decoded (and, as JPEG, encoded to PNG)
// on the calling thread: what one frame took when the frame thread decoded.
//   build/bench/tapalong_bench --benchmark_filter=PromoArrival
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/promo/PromoImages.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/ImageDecoder.h"

namespace {

using namespace tl;
namespace fs = std::filesystem;

const fs::path kSample = fs::path(TAPALONG_SOURCE_DIR) / "tests" / "fixtures" / "promo-feed" / "images";

// A 4096×2048 picture with detail everywhere, so it compresses like artwork, not like a flat fill.
std::string bigPicture(bool jpeg) {
    SurfacePtr s = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, 4096, 2048, 32, SDL_PIXELFORMAT_RGBA32));
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = static_cast<Uint8>(x * 7 + y);
            p[1] = static_cast<Uint8>(y * 5 + (x >> 3));
            p[2] = static_cast<Uint8>((x ^ y) * 3);
            p[3] = 255;
        }
    if (!jpeg) return ImageCodec::encodePng(*s).value_or("");
    const fs::path tmp = fs::temp_directory_path() / ("tapalong-big-" + std::to_string(getpid()) + ".jpg");
    IMG_SaveJPG(s.get(), tmp.c_str(), 90);
    std::string out = readWholeFile(tmp).value_or("");
    fs::remove(tmp);
    return out;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Targets: no frame over 33 ms; the pictures spread over frames rather than all in one.
void BM_PromoArrival(benchmark::State& state) {
    const bool jpeg = state.range(0) != 0;
    std::vector<std::string> bodies;
    for (const auto& f : fs::directory_iterator(kSample))
        if (bodies.size() < PromoImages::kImages - 1) bodies.push_back(readWholeFile(f.path()).value_or(""));
    bodies.push_back(bigPicture(jpeg));
    if (bodies.size() != PromoImages::kImages || bodies.back().empty()) {
        state.SkipWithError("the sample pictures are missing");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("tapalong-arrival-bench-" + std::to_string(getpid()));
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    Trace trace;
    Log log(trace);
    log.setEcho(false);
    double longest = 0, inlineMs = 0, allInMs = 0;
    long frames = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        long frame = 0;
        WorkerPool workers;
        ImageDecoder decoder(workers, [&frame] { return frame; });
        PromoImages images;
        images.setUp(log, dir, "tapalong", decoder);
        images.clear();
        const auto arrived = std::chrono::steady_clock::now();
        std::vector<int> waiting;
        while (!images.complete() && frame < 3000) {
            const auto tick = std::chrono::steady_clock::now() + std::chrono::milliseconds(33);
            ++frame;
            const auto start = std::chrono::steady_clock::now();
            if (frame == 1)
                for (size_t k = 0; k < bodies.size(); ++k) {
                    images.startDownload(static_cast<int>(k), "p" + std::to_string(k) + ".png", bodies[k]);
                    waiting.push_back(static_cast<int>(k));
                }
            std::erase_if(waiting, [&](int k) {
                if (!images.hasTurn(k, frame)) return false;
                if (!images.takeDownload(k).empty()) state.SkipWithError("a picture did not decode");
                return true;
            });
            longest = std::max(longest, msSince(start));
            std::this_thread::sleep_until(tick);
        }
        allInMs = msSince(arrived);
        if (!images.complete()) state.SkipWithError("a picture did not decode");
        frames = frame;
        const auto one = std::chrono::steady_clock::now();
        SurfacePtr big = ImageCodec::decode(bodies.back());
        if (big && jpeg) benchmark::DoNotOptimize(ImageCodec::encodePng(*big));
        inlineMs = msSince(one);
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["longest_frame_ms"] = longest;
    state.counters["all_in_ms"] = allInMs;
    state.counters["big_decode_on_frame_thread_ms"] = inlineMs;
    fs::remove_all(dir);
}
BENCHMARK(BM_PromoArrival)->Arg(0)->Arg(1)->ArgName("big_jpeg")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
