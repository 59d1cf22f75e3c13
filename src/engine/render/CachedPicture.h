// A picture of the sprite cache: its pixels made at the size drawn, and what it shares with the cache.

#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/WorkerPool.h"
#include "engine/render/PicturePixels.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteWarming.h"

namespace tl {

struct SpritePieces;

// What the pictures share with the cache, and may outlive it with.
struct SpriteCache::Shared {
    // What making a picture reads: a job making one off the main thread is given a copy of this
    // and touches nothing else here.
    PixelMaking making;
    // The rest on the main thread only.
    float density = 1.0f;
    float fullDensity = 1.0f;  // what the screen asks for; `density` is less until the first frame
    bool shownOnce = false;
    bool onDemand = false;
    Engine* engine = nullptr;                      // null once the cache is gone
    std::unordered_map<uint64_t, float> drawnNow;  // the largest drawn this run
    // Larger pixels still being made for pictures already let go: nobody waits for them but the
    // cache at its end.
    std::vector<Task<SurfacePtr>> orphans;
    // The engine's workers make the pictures; without them (`pieces` set) the main thread makes
    // them a piece at a time between frames.
    bool threads = false;
    std::shared_ptr<SpritePieces> pieces;
    // Pictures made for later wait here while held (until the window shows the first frame, or
    // the cache ends), and are then handed to the workers.
    bool laterHeld = false;
    std::vector<LaterPicture> laterParked;
    std::vector<Task<void>> laterJobs;
};

// The pixels of a picture the cache hands out. `onDisk`: no pixels yet, but those at `scale` are
// in the disk cache, to be read when first drawn. `stored`: pixels a worker is still making into
// the disk cache.
std::shared_ptr<PixelSource> makeCachedPicture(std::shared_ptr<SpriteCache::Shared> shared,
                                               std::shared_ptr<const PictureSource> src, SurfacePtr pixels,
                                               float scale, bool onDisk, std::shared_future<bool> stored);

}  // namespace tl
