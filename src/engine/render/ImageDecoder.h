// Pictures from outside (a promo feed's images) decoded off the frame thread on the engine's workers.

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/WorkerPool.h"
#include "engine/render/ImageCodec.h"

namespace tl {

class Engine;

// Pictures from outside (bytes in memory or a file), decoded by ImageCodec on the engine's
// workers and handed back as RGBA surfaces; a decoded one may be kept as a PNG file there too. An
// engine service. The frame thread asks, polls its job once a frame and takes the surface when
// done, so however large a picture is, no frame waits for its decode. Without worker threads (the
// browser build) a job is done as it is asked for.
//
// With `waitForResults` (headless runs) a job asked for in one frame is done by the next: the
// first poll in a later frame waits for it, so a script sees the same frames every run.
class ImageDecoder {
  public:
    struct Request {
        std::string bytes;           // the picture, or empty to read it from `file`
        std::filesystem::path file;  // read on the worker
        ImageLimits limits;
        // Where a picture that decoded is kept (a PNG as it came, anything else encoded as
        // PNG); empty for nowhere.
        std::filesystem::path keepAs;

        static Request ofBytes(std::string bytes, ImageLimits limits = {},
                               std::filesystem::path keepAs = {}) {
            return {std::move(bytes), {}, limits, std::move(keepAs)};
        }
        static Request ofFile(std::filesystem::path file, ImageLimits limits = {}) {
            return {{}, std::move(file), limits, {}};
        }
    };
    struct Result {
        SurfacePtr picture;     // nullptr when it did not decode
        std::string error;      // why not
        std::string keepError;  // why it was not kept, if it was to be
        std::thread::id decodedOn;
    };

    class Job {
      public:
        // Whether the result is in; polled on the frame thread.
        bool done();
        // The result, once done (taken once).
        Result take();

      private:
        friend class ImageDecoder;
        Task<Result> task_;
        std::function<long()> frame_;
        long asked_ = 0;
        bool wait_ = false;
        bool taken_ = false;
    };

    explicit ImageDecoder(WorkerPool& workers, std::function<long()> frame = {}, bool waitForResults = false);
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // The engine's decoder, added on first use (waiting for results in headless runs).
    static ImageDecoder& install(Engine& engine);

    std::shared_ptr<Job> decode(Request request);

    // The work of one job, on the calling thread.
    static Result run(const Request& request);

  private:
    WorkerPool& workers_;
    std::function<long()> frame_;
    bool wait_ = false;
};

}  // namespace tl
