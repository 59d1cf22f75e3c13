// A picture of the sprite cache: its pixels made at the size drawn, and what it shares with the cache.

#include "engine/render/CachedPicture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/SpritePieces.h"

namespace tl {

namespace {

// A cache picture's pixels: made at the size asked for, and again when a larger one is asked.
class CachedPicture final : public PixelSource {
  public:
    // `onDisk`: no pixels yet, but those at `scale` are in the disk cache, to be read when first
    // drawn.
    CachedPicture(std::shared_ptr<SpriteCache::Shared> shared, std::shared_ptr<const PictureSource> src,
                  SurfacePtr pixels, float scale, bool onDisk, std::shared_future<bool> stored = {})
        : shared_(std::move(shared)),
          src_(std::move(src)),
          pixels_(std::move(pixels)),
          scale_(scale),
          stored_(std::move(stored)),
          onDisk_(onDisk && !pixels_) {}

    SurfacePtr pixels(int outW, int outH) override {
        if (failed_) return nullptr;
        takeLarger();
        takeStored();
        if (onDisk_) {
            // Made ahead and kept on disk: read back at the size made, the one sure to be there.
            onDisk_ = false;
            if (reading_.valid()) {
                pixels_ = reading_.take();
            } else {
                std::string error;
                pixels_ = makePixels(shared_->making, *src_, scale_, error);
            }
        }
        // Only an SVG with a plain size has other sizes; the rest are made once at their own.
        const bool sized = src_->svg && src_->plainSize;
        if (pixels_ && (!sized || (outW <= 0 && outH <= 0))) return pixels_;
        const float want = !sized ? 1.0f
                           : (outW <= 0 && outH <= 0)
                               ? shared_->making.defaultScale(src_->content, shared_->density)
                               : scaleFor(*src_, outW, outH);
        if (sized && (outW > 0 || outH > 0) && shared_->density > 0) remember(outW, outH);
        if (sized && (outW > 0 || outH > 0) && (restScale_ <= 0 || restDensity_ != shared_->density)) {
            restScale_ = want;  // the size it is first drawn at, at this window's scale
            restDensity_ = shared_->density;
        }
        if (pixels_ && want <= scale_ * kRemakeAbove) return pixels_;
        if (pixels_ && (workers() || shared_->pieces) && !shared_->onDemand) {
            // Drawn larger than made: the larger pixels are made off the main thread, and the
            // picture is drawn as it is meanwhile. One at a time: a window dragged larger asks
            // again when that one is in.
            if (!larger_.valid() && !largerPiece_.valid()) {
                // (A larger window asks at a new scale: that is its size there, made as asked.)
                const bool growing = restScale_ > 0 && want > restScale_ * kRemakeAbove;
                const float ahead =
                    growing ? std::min(kMaxScale, std::ceil(want * kGrowAhead / kScaleStep) * kScaleStep)
                            : want;
                largerScale_ = ahead;
                if (WorkerPool* pool = workers()) {
                    larger_ = pool->submit(JobPriority::Background, makeJob, shared_->making, src_, ahead);
                } else {
                    std::promise<SurfacePtr> made;
                    largerPiece_ = made.get_future().share();
                    // before the pictures made for later: this one is on the screen
                    shared_->pieces->tasks.push_front(
                        std::make_shared<LargerInPieces>(src_, ahead, std::move(made)));
                }
            }
            return pixels_;
        }
        std::string error;
        SurfacePtr made = makePixels(shared_->making, *src_, want, error);
        if (!made) {
            if (!pixels_) {
                failed_ = true;
                if (shared_->engine)
                    shared_->engine->log("Cannot decode sprite \"" + src_->assetPath + "\": " + error);
            }
            return pixels_;
        }
        pixels_ = std::move(made);
        scale_ = want;
        return pixels_;
    }

    void readAhead() override {
        takeStored();
        WorkerPool* pool = workers();
        if (!onDisk_ || reading_.valid() || !pool || shared_->onDemand) return;
        // Drawn soon: taken before the background's work.
        reading_ = pool->submit(JobPriority::Frame, makeJob, shared_->making, src_, scale_);
    }

    ~CachedPicture() override {
        // A read ahead nobody draws is let go (dropped before a worker takes it, it never runs).
        // Larger pixels go on being made, into the disk cache: the cache waits for them at its
        // end, or, gone already, this does. (A piece task left unheard is harmless.)
        if (!larger_.valid()) return;
        if (!shared_->engine) {
            larger_.wait();
            return;
        }
        std::erase_if(shared_->orphans, [](const Task<SurfacePtr>& t) { return t.ready(); });
        if (!larger_.ready()) shared_->orphans.push_back(std::move(larger_));
    }
    CachedPicture(const CachedPicture&) = delete;
    CachedPicture& operator=(const CachedPicture&) = delete;

  private:
    void remember(int outW, int outH) {
        const float drawn = std::max(static_cast<float>(outW) / static_cast<float>(src_->width),
                                     static_cast<float>(outH) / static_cast<float>(src_->height)) /
                            shared_->density;
        float& most = shared_->drawnNow[src_->content];
        most = std::max(most, drawn);
    }

    // Pixels a worker was still making into the disk cache when the picture was handed out: read
    // from there once they are in. Drawn before that, the picture makes its own.
    void takeStored() {
        if (!stored_.valid() || stored_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        if (stored_.get() && !pixels_) onDisk_ = true;
        stored_ = {};
    }

    void takeLarger() {
        SurfacePtr s;
        if (larger_.ready()) {
            s = larger_.take();
        } else if (largerPiece_.valid() &&
                   largerPiece_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            s = largerPiece_.get();
            largerPiece_ = {};
        } else {
            return;
        }
        if (s && largerScale_ > scale_) {
            pixels_ = std::move(s);
            scale_ = largerScale_;
        }
    }

    // The engine's workers, while the cache is there and uses them.
    WorkerPool* workers() const {
        return shared_->threads && shared_->engine ? &shared_->engine->workers() : nullptr;
    }

    // A picture's pixels at a scale, on a worker.
    static SurfacePtr makeJob(const PixelMaking& making, const std::shared_ptr<const PictureSource>& src,
                              float scale) {
        std::string error;
        return makePixels(making, *src, scale, error);
    }

    std::shared_ptr<SpriteCache::Shared> shared_;
    std::shared_ptr<const PictureSource> src_;
    SurfacePtr pixels_;
    float scale_ = 0;                             // what pixels_ were made at
    Task<SurfacePtr> larger_;                     // larger pixels a worker makes
    std::shared_future<SurfacePtr> largerPiece_;  // or the main thread, a piece at a time
    Task<SurfacePtr> reading_;                    // pixels kept on disk, being read for a draw soon
    std::shared_future<bool> stored_;             // pixels a worker is making into the disk cache
    float largerScale_ = 0;
    float restScale_ = 0;    // the scale first asked for at the window's present scale
    float restDensity_ = 0;  // that window scale
    bool onDisk_ = false;
    bool failed_ = false;
};

}  // namespace

std::shared_ptr<PixelSource> makeCachedPicture(std::shared_ptr<SpriteCache::Shared> shared,
                                               std::shared_ptr<const PictureSource> src, SurfacePtr pixels,
                                               float scale, bool onDisk, std::shared_future<bool> stored) {
    return std::make_shared<CachedPicture>(std::move(shared), std::move(src), std::move(pixels), scale,
                                           onDisk, std::move(stored));
}

}  // namespace tl
