// Pictures made on the main thread a piece at a time between frames, where there are no workers.

#pragma once

#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/PicturePixels.h"

namespace tl {

// A picture's pixels at a scale made a piece at a time: a big SVG a band of rows a piece (each band
// given only the shapes that reach it), anything else whole in one piece.
class PixelsInPieces {
  public:
    PixelsInPieces(std::shared_ptr<const PictureSource> src, float scale)
        : src_(std::move(src)), scale_(scale) {}

    // One piece; true once done, the pixels then in take() (null, with `error`, when they failed).
    bool step(const PixelMaking& making, std::string& error);
    SurfacePtr take() { return std::move(out_); }

  private:
    bool finish(std::string& error);

    std::shared_ptr<const PictureSource> src_;
    float scale_;
    int tw_ = 0, th_ = 0;
    int bands_ = 0, next_ = 0;
    std::filesystem::path cached_;
    SurfacePtr out_;
};

// One task of the queue below: a picture read and made, or a larger copy of one.
class PieceTask {
  public:
    virtual ~PieceTask() = default;
    // One piece; true once the task is done. `density`: the scale pictures are made at before
    // they are drawn.
    virtual bool step(const PixelMaking& making, float density) = 0;
    bool done = false;
};

// A picture warmed: read in one piece, then its pixels at the default scale.
class PictureInPieces final : public PieceTask {
  public:
    PictureInPieces(std::string assetPath, std::filesystem::path file, std::promise<PictureMade> result)
        : assetPath_(std::move(assetPath)), file_(std::move(file)), result_(std::move(result)) {}

    bool step(const PixelMaking& making, float density) override;

  private:
    std::string assetPath_;
    std::filesystem::path file_;
    std::promise<PictureMade> result_;
    PictureMade made_;
    std::optional<PixelsInPieces> pixels_;
};

// Larger pixels of a picture already drawn.
class LargerInPieces final : public PieceTask {
  public:
    LargerInPieces(std::shared_ptr<const PictureSource> src, float scale, std::promise<SurfacePtr> result)
        : pixels_(std::move(src), scale), result_(std::move(result)) {}

    bool step(const PixelMaking& making, float density) override;

  private:
    PixelsInPieces pixels_;
    std::promise<SurfacePtr> result_;
};

// The main thread's queue of pieces, and the warms waiting for them. Main thread only.
struct SpritePieces {
    std::deque<std::shared_ptr<PieceTask>> tasks;
    std::unordered_map<std::string, std::shared_ptr<PieceTask>> byPath;  // a picture still being made
    struct Batch {
        std::promise<void> done;
        std::vector<std::shared_future<PictureMade>> waits;
    };
    std::vector<std::shared_ptr<Batch>> batches;

    // Runs the task to its end (a picture asked for before its turn).
    void finish(PieceTask& task, const PixelMaking& making, float density);
    // Lets go of the tasks done, and tells the batches whose pictures are all in.
    void settle();
};

}  // namespace tl
