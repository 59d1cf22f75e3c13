#include "engine/render/ImageDecoder.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>

#include "engine/base/Files.h"
#include "engine/core/Engine.h"

namespace tl {

namespace {

#ifndef __EMSCRIPTEN__
// Two workers: a very large picture then holds up only half of those behind it.
constexpr unsigned kWorkers = 2;
#endif
// A headless frame waits at most this long for one job; a decode within the size limits takes
// far less even on a loaded machine, and a later frame looks again.
constexpr auto kLongestWait = std::chrono::seconds(20);

}  // namespace

bool ImageDecoder::Job::done() {
    std::unique_lock lock(mutex_);
    if (!result_ && wait_ && frame_ && frame_() > asked_)
        ready_.wait_for(lock, kLongestWait, [this] { return result_.has_value(); });
    return result_.has_value();
}

ImageDecoder::Result ImageDecoder::Job::take() {
    std::lock_guard lock(mutex_);
    Result r = result_ ? std::move(*result_) : Result{nullptr, "no result yet", "", {}};
    result_ = Result{nullptr, "taken", "", {}};
    return r;
}

ImageDecoder::ImageDecoder(std::function<long()> frame, bool waitForResults)
    : frame_(std::move(frame)), wait_(waitForResults) {
#ifndef __EMSCRIPTEN__
    // SDL_image sets up a format's library on its first picture and is not thread-safe doing it:
    // set up here, before any worker starts, two first JPEGs cannot race.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
#endif
}

ImageDecoder::~ImageDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();  // jobs not begun are dropped; their owners never see a result
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
}

ImageDecoder& ImageDecoder::install(Engine& engine) {
    if (ImageDecoder* d = engine.service<ImageDecoder>()) return *d;
    return engine.addService(std::make_shared<ImageDecoder>([&engine] { return engine.frame(); },
                                                            engine.options().waitForBackgroundLoads));
}

ImageDecoder::Result ImageDecoder::run(const Request& request) {
    Result r;
    r.decodedOn = std::this_thread::get_id();
    std::optional<std::string> read;
    if (request.bytes.empty()) {
        read = readWholeFile(request.file);
        if (!read) {
            r.error = "unreadable file";
            return r;
        }
    }
    const std::string& bytes = read ? *read : request.bytes;
    r.picture = ImageCodec::decode(bytes, &r.error, request.limits);
    if (!r.picture || request.keepAs.empty()) return r;
    // A PNG that decoded within the limits is kept as it came: encoding the same pixels again
    // would only cost time. A damaged file fails to decode and is fetched again, so the write
    // need not wait for the disk.
    std::optional<std::string> png;
    if (ImageCodec::sniff(bytes) != ImageCodec::Format::Png) {
        png = ImageCodec::encodePng(*r.picture, &r.keepError);
        if (!png) return r;
    }
    writeFileAtomically(request.keepAs, png ? *png : bytes, &r.keepError, Durability::DataDir);
    return r;
}

std::shared_ptr<ImageDecoder::Job> ImageDecoder::decode(Request request) {
    auto job = std::make_shared<Job>();
    job->request_ = std::move(request);
    job->frame_ = frame_;
    job->asked_ = frame_ ? frame_() : 0;
    job->wait_ = wait_;
#ifdef __EMSCRIPTEN__
    // The browser build has one thread: the job is done as it is asked for.
    job->result_ = run(job->request_);
#else
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        if (workers_.size() < std::min(kWorkers, std::max(1u, std::thread::hardware_concurrency())))
            workers_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
#endif
    return job;
}

void ImageDecoder::work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Result r = run(job->request_);
        job->request_.bytes.clear();
        job->request_.bytes.shrink_to_fit();
        {
            std::lock_guard lock(job->mutex_);
            job->result_ = std::move(r);
        }
        job->ready_.notify_all();
    }
}

}  // namespace tl
