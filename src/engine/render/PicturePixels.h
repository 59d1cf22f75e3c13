// A picture's file read once, and its pixels made from it at a scale: from the disk cache or decoded.

#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/Sprite.h"

namespace tl {

class WorkerPool;

// Output pixels per reference pixel: at most this (a picture drawn much larger than its own
// size), and asked scales are rounded up to a step so that nearly equal sizes share pixels.
inline constexpr float kMaxScale = 2.0f;
inline constexpr float kScaleStep = 1.0f / 32;
// Pixels are made again only for a size this much larger than they have: a bobbing or jumping
// picture keeps its pixels.
inline constexpr float kRemakeAbove = 1.1f;
// A picture drawn larger than it was first drawn at the window's scale (growing under a tween) is
// made this much larger than asked, so growing to twice its size makes it again twice, not at
// every tenth.
inline constexpr float kGrowAhead = 1.5f;

// A picture's file, read once.
struct PictureSource {
    std::string assetPath;
    bool svg = false;
    bool plainSize = false;  // an SVG whose size is known without rasterising it
    std::string bytes;       // the SVG's text (kept to rasterise other sizes), or the picture file
    uint64_t content = 0;    // the SVG's hash
    int width = 0;           // reference size; 0 until made when the SVG gives no plain size
    int height = 0;
};

// What making a picture reads, handed to every job that makes one: fixed before the first
// picture is read, but for the count of decodes, which any thread adds to.
struct PixelMaking {
    std::filesystem::path pixelDir;  // empty: no disk cache
    // The size each SVG (by content) was drawn at in earlier runs, in reference pixels per
    // reference pixel of its own: pictures made ahead are made for it.
    std::shared_ptr<const std::unordered_map<uint64_t, float>> drawnBefore =
        std::make_shared<const std::unordered_map<uint64_t, float>>();
    std::shared_ptr<std::atomic<int>> decodes = std::make_shared<std::atomic<int>>(0);
    // The engine's pool, where a big picture's bands are rasterised side by side; null (or a pool
    // without threads): whole, on the thread that makes it.
    WorkerPool* bands = nullptr;

    // The scale a picture is made at before it is drawn.
    float defaultScale(uint64_t content, float density) const;
};

// A picture read, with its pixels if they were made.
struct PictureMade {
    std::shared_ptr<const PictureSource> source;
    SurfacePtr pixels;
    float scale = 0;
    bool onDisk = false;  // no pixels in memory: those at `scale` are in the disk cache
    // Being made into the disk cache after the picture was handed out (the first scene's
    // pictures not shown at once): true once they are there.
    std::shared_future<bool> stored;
    std::string error;
};

// Reads a picture's file and its size, without decoding it; a file that is no picture of ours
// (or claims too many pixels) is refused here.
std::shared_ptr<const PictureSource> readSource(const std::string& assetPath,
                                                const std::filesystem::path& file, std::string& error);
// The picture's pixels at a scale (output pixels per reference pixel; SVGs with a plain size
// only, the rest come at their own size): from the disk cache when there, else decoded.
// `stored`, when given, tells whether they are in the disk cache afterwards.
SurfacePtr makePixels(const PixelMaking& making, const PictureSource& src, float scale, std::string& error,
                      bool* stored = nullptr);
// The scale to make pixels at for drawing at outW × outH output pixels.
float scaleFor(const PictureSource& src, int outW, int outH);
// Reads a picture and, ahead (or when only rasterising tells its size), makes its pixels at the
// default scale. `later`: a picture made ahead into the disk cache is only read here (with its
// size); the caller makes it afterwards.
PictureMade readPicture(const PixelMaking& making, const std::string& assetPath,
                        const std::filesystem::path& file, bool ahead, float density, bool intoMemory = false,
                        bool later = false);

}  // namespace tl
