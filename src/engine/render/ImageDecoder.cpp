// Decoding outside pictures on the engine's workers (ImageDecoder.h).

#include "engine/render/ImageDecoder.h"

#include <SDL2/SDL_image.h>

#include "engine/base/Files.h"
#include "engine/core/Engine.h"

namespace tl {

bool ImageDecoder::Job::done() {
    if (taken_) return true;
    // A job asked for in an earlier frame is waited for (run here if no worker has begun it).
    if (!task_.ready() && wait_ && frame_ && frame_() > asked_) task_.wait();
    return task_.ready();
}

ImageDecoder::Result ImageDecoder::Job::take() {
    if (taken_) return {nullptr, "taken", "", {}};
    if (!task_.ready()) return {nullptr, "no result yet", "", {}};
    taken_ = true;
    return task_.take();
}

ImageDecoder::ImageDecoder(WorkerPool& workers, std::function<long()> frame, bool waitForResults)
    : workers_(workers), frame_(std::move(frame)), wait_(waitForResults) {
    // SDL_image sets up a format's library on its first picture and is not thread-safe doing it:
    // set up here, before any worker decodes, two first JPEGs cannot race.
    if (workers_.threads() > 0) IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

ImageDecoder& ImageDecoder::install(Engine& engine) {
    if (ImageDecoder* d = engine.service<ImageDecoder>()) return *d;
    return engine.addService(std::make_shared<ImageDecoder>(
        engine.workers(), [&engine] { return engine.frame(); }, engine.options().waitForBackgroundLoads));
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
    job->frame_ = frame_;
    job->asked_ = frame_ ? frame_() : 0;
    job->wait_ = wait_;
    // The bytes go with the job, and with it once it has run.
    job->task_ = workers_.submit(
        JobPriority::Background, [](Request r) { return run(r); }, std::move(request));
    return job;
}

}  // namespace tl
