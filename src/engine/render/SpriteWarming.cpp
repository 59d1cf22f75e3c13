// The sprite cache's warms on the engine's workers: a job per picture, and the later ones after.

#include "engine/render/SpriteWarming.h"

#include <utility>

namespace tl {

namespace {

void handOut(const PixelMaking& making, WarmPicture& picture, float density) {
    PictureMade made = readPicture(making, picture.assetPath, picture.file, true, density, picture.intoMemory,
                                   picture.later);
    if (picture.later && made.source && !made.pixels && !made.onDisk) made.stored = picture.stored;
    picture.result.set_value(std::move(made));
    picture.count->finishOne();
}

void makeLater(const PixelMaking& making, LaterPicture& picture) {
    // Its first job was taken before this one, and may still be running.
    const PictureMade& made = picture.handedOut.get();
    if (made.source && !made.pixels && !made.onDisk) {
        bool stored = false;
        std::string error;
        makePixels(making, *made.source, made.scale, error, &stored);
        picture.stored.set_value(stored);
    }
    picture.count->finishOne();
}

}  // namespace

Task<void> handOutOnWorker(WorkerPool& pool, const PixelMaking& making, WarmPicture picture, float density) {
    return pool.submit(
        JobPriority::Background, [](PixelMaking m, WarmPicture p, float d) { handOut(m, p, d); }, making,
        std::move(picture), density);
}

Task<void> makeLaterOnWorker(WorkerPool& pool, const PixelMaking& making, LaterPicture picture) {
    return pool.submit(
        JobPriority::Background, [](PixelMaking m, LaterPicture p) { makeLater(m, p); }, making,
        std::move(picture));
}

}  // namespace tl
