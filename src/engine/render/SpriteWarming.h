// The sprite cache's warms on the engine's workers: a job per picture, and the later ones after.

#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "engine/core/WorkerPool.h"
#include "engine/render/PicturePixels.h"

namespace tl {

// Counts a warm's jobs down; the last to finish says the warm is done.
struct WarmCount {
    explicit WarmCount(size_t jobs) : left(jobs) {}
    std::atomic<size_t> left;
    std::promise<void> done;
    void finishOne() {
        if (--left == 0) done.set_value();
    }
};

// A picture of a warm, as its job gets it: read, and made unless `later`.
struct WarmPicture {
    std::string assetPath;
    std::filesystem::path file;
    bool intoMemory = false;  // its pixels read into memory too
    // Read for its size and handed out now, made into the disk cache after every picture was
    // handed out and the first frame is on the screen.
    bool later = false;
    std::promise<PictureMade> result;
    std::shared_future<bool> stored;  // later ones: whether that made them
    std::shared_ptr<WarmCount> count;
};

// A later picture's making into the disk cache, as its job gets it.
struct LaterPicture {
    std::shared_future<PictureMade> handedOut;  // what its first job handed out
    std::promise<bool> stored;
    std::shared_ptr<WarmCount> count;
};

// Hands a picture out on a worker; `density`: the scale pictures are made at before drawn.
Task<void> handOutOnWorker(WorkerPool& pool, const PixelMaking& making, WarmPicture picture, float density);
// Makes a later picture into the disk cache on a worker, once its first job has handed it out.
Task<void> makeLaterOnWorker(WorkerPool& pool, const PixelMaking& making, LaterPicture picture);

}  // namespace tl
