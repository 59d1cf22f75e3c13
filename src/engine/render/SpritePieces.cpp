// Pictures made on the main thread a piece at a time between frames, where there are no workers.

#include "engine/render/SpritePieces.h"

#include <SDL2/SDL_image.h>

#include <chrono>
#include <tuple>

#include "engine/render/SpriteDiskCache.h"
#include "engine/render/SvgRaster.h"
#include "engine/render/SvgSizing.h"

namespace tl {

namespace {

// Pixels per piece of work on the main thread: a band of this many is rasterised in a few
// milliseconds on a tablet's core, so a frame that makes one still keeps its time.
constexpr int kPiecePixels = 96 * 1024;

}  // namespace

bool PixelsInPieces::step(const PixelMaking& making, std::string& error) {
    if (bands_ == 0) {
        const bool sized = src_->svg && src_->plainSize;
        if (sized) std::tie(tw_, th_) = rasterSize(src_->width, src_->height, scale_);
        if (sized && !making.pixelDir.empty()) {
            cached_ = pixelFile(making.pixelDir, src_->content, tw_, th_);
            if ((out_ = readPixels(cached_, src_->content, tw_, th_))) return true;
        }
        if (!sized || tw_ * th_ <= kPiecePixels) {
            out_ = makePixels(making, *src_, scale_, error);
            return true;
        }
        bands_ = (tw_ * th_ + kPiecePixels - 1) / kPiecePixels;
        ++*making.decodes;
        out_ = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, tw_, th_, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!out_) {
            error = SDL_GetError();
            return true;
        }
        return false;
    }
    const int y0 = th_ * next_ / bands_, rows = th_ * (next_ + 1) / bands_ - y0;
    const auto text = bandOf(src_->bytes, tw_, th_, y0, rows);
    const SurfacePtr part = text ? rasterise(*text, tw_, rows) : nullptr;
    if (!part || part->w != tw_ || part->h != rows) {
        // A picture that cannot be cut is made whole, in this one piece.
        out_ = rasterise(src_->bytes, tw_, th_);
        return finish(error);
    }
    copyRows(*out_, *part, y0);
    return ++next_ == bands_ && finish(error);
}

bool PixelsInPieces::finish(std::string& error) {
    if (!out_) error = std::string(IMG_GetError());
    if (out_ && !cached_.empty()) writePixels(cached_, *out_, src_->content);
    return true;
}

bool PictureInPieces::step(const PixelMaking& making, float density) {
    if (!pixels_) {
        auto src = readSource(assetPath_, file_, made_.error);
        if (!src || !src->svg || !src->plainSize) {  // no picture, or one whose size only decoding tells
            if (!src) ++*making.decodes;
            result_.set_value(src ? readPicture(making, assetPath_, file_, true, density, true, false)
                                  : std::move(made_));
            return true;
        }
        made_.scale = making.defaultScale(src->content, density);
        pixels_.emplace(src, made_.scale);
        made_.source = std::move(src);
        return false;
    }
    if (!pixels_->step(making, made_.error)) return false;
    made_.pixels = pixels_->take();
    if (!made_.pixels) made_.source = nullptr;
    result_.set_value(std::move(made_));
    return true;
}

bool LargerInPieces::step(const PixelMaking& making, float) {
    std::string error;
    if (!pixels_.step(making, error)) return false;
    result_.set_value(pixels_.take());
    return true;
}

void SpritePieces::finish(PieceTask& task, const PixelMaking& making, float density) {
    while (!task.done) task.done = task.step(making, density);
    settle();
}

void SpritePieces::settle() {
    std::erase_if(byPath, [](const auto& kv) { return kv.second->done; });
    std::erase_if(batches, [](const std::shared_ptr<Batch>& b) {
        for (const auto& w : b->waits)
            if (w.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        b->done.set_value();
        return true;
    });
}

}  // namespace tl
