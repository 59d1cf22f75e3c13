// A picture's file read once, and its pixels made from it at a scale: from the disk cache or decoded.

#include "engine/render/PicturePixels.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Files.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/SpriteDiskCache.h"
#include "engine/render/SvgRaster.h"
#include "engine/render/SvgSizing.h"

namespace tl {

float PixelMaking::defaultScale(uint64_t content, float density) const {
    const auto it = drawnBefore->find(content);
    if (it == drawnBefore->end()) return density;
    // Rounded up in the picture's own terms, so a drawing at the window's full size stays that.
    return std::clamp(density * std::ceil(it->second / kScaleStep) * kScaleStep, kScaleStep, kMaxScale);
}

std::shared_ptr<const PictureSource> readSource(const std::string& assetPath,
                                                const std::filesystem::path& file, std::string& error) {
    auto src = std::make_shared<PictureSource>();
    src->assetPath = assetPath;
    src->svg = file.extension() == ".svg";
    auto bytes = readWholeFile(file);
    if (!bytes) {
        error = "cannot read " + file.string();
        return nullptr;
    }
    src->bytes = std::move(*bytes);
    if (src->svg) {
        // SDL_image 2.6 leaks its parse of a document that comes out with no size (text that is no
        // SVG, a root tag cut short, a zero or negative size, an empty document with no size of its
        // own), so only a document whose root tag gives a positive size reaches it.
        if (src->bytes.find("<svg") == std::string::npos) {
            error = "not an SVG document";
            return nullptr;
        }
        if (!svgHasSize(src->bytes)) {
            error = "an SVG document without a size of its own (width and height, or a viewBox)";
            return nullptr;
        }
        src->content = pictureContentHash(src->bytes);
        if (const auto size = svgSize(src->bytes)) {
            src->plainSize = true;
            src->width = std::max(1, static_cast<int>(std::lround(size->first)));
            src->height = std::max(1, static_cast<int>(std::lround(size->second)));
        }
        return src;
    }
    // Sized from the header first: a file claiming a huge size is refused before decoding.
    const auto header = ImageHeader::read(src->bytes);
    if (!header) {
        error = "not a PNG, JPEG, GIF or BMP picture";
        return nullptr;
    }
    if (!header->withinLimits()) {
        error = "the picture claims " + std::to_string(header->width) + "x" + std::to_string(header->height) +
                " pixels, more than " + std::to_string(ImageHeader::kMaxSide) + " a side";
        return nullptr;
    }
    src->width = header->width;
    src->height = header->height;
    return src;
}

SurfacePtr makePixels(const PixelMaking& making, const PictureSource& src, float scale, std::string& error,
                      bool* stored) {
    const std::filesystem::path& pixelDir = making.pixelDir;
    std::atomic<int>& counter = *making.decodes;
    SurfacePtr out;
    if (stored) *stored = false;
    if (src.svg) {
        const auto [tw, th] = src.plainSize ? rasterSize(src.width, src.height, scale) : std::pair{0, 0};
        const std::filesystem::path cached = pixelDir.empty() || !src.plainSize
                                                 ? std::filesystem::path()
                                                 : pixelFile(pixelDir, src.content, tw, th);
        if (!cached.empty())
            if (SurfacePtr s = readPixels(cached, src.content, tw, th)) {
                if (stored) *stored = true;
                return s;
            }
        ++counter;
        out = making.bands && making.bands->threads() > 0 && src.plainSize && tw * th >= kBandedAbove
                  ? rasteriseInBands(*making.bands, src.bytes, tw, th, kBands)
                  : rasterise(src.bytes, tw, th);
        if (out && !cached.empty() && writePixels(cached, *out, src.content) && stored) *stored = true;
    } else {
        ++counter;
        SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
        out = toArgb(adoptSurface(rw ? IMG_Load_RW(rw, 1) : nullptr));
    }
    if (!out) error = std::string(IMG_GetError());
    return out;
}

float scaleFor(const PictureSource& src, int outW, int outH) {
    const float s = std::max(static_cast<float>(outW) / static_cast<float>(src.width),
                             static_cast<float>(outH) / static_cast<float>(src.height));
    return std::clamp(std::ceil(s / kScaleStep) * kScaleStep, kScaleStep, kMaxScale);
}

PictureMade readPicture(const PixelMaking& making, const std::string& assetPath,
                        const std::filesystem::path& file, bool ahead, float density, bool intoMemory,
                        bool later) {
    const std::filesystem::path& pixelDir = making.pixelDir;
    std::atomic<int>& counter = *making.decodes;
    PictureMade made;
    auto src = readSource(assetPath, file, made.error);
    if (!src) {
        ++counter;  // tried
        return made;
    }
    const bool sized = src->svg && src->plainSize;
    const bool sizeUnknown = src->svg && !src->plainSize;
    if (ahead && sized && !pixelDir.empty() && !intoMemory) {
        // Made ahead into the disk cache only: a scene warms every picture it may show (each
        // board's, each panel's), and only those drawn are read into memory, when first drawn.
        made.scale = making.defaultScale(src->content, density);
        const auto [tw, th] = rasterSize(src->width, src->height, made.scale);
        made.onDisk = pixelsOnDisk(pixelFile(pixelDir, src->content, tw, th), src->content, tw, th);
        if (!made.onDisk && !later) {
            made.pixels = makePixels(making, *src, made.scale, made.error, &made.onDisk);
            if (!made.pixels) return made;
            if (made.onDisk) made.pixels = nullptr;  // stored: read back when drawn
        }
        made.source = std::move(src);
        return made;
    }
    if (ahead || sizeUnknown) {
        made.scale = sized ? making.defaultScale(src->content, density) : 1.0f;
        made.pixels = makePixels(making, *src, made.scale, made.error);
        if (!made.pixels) return made;
        if (sizeUnknown) {  // its own size, which only the rasteriser knew
            auto own = std::make_shared<PictureSource>(*src);
            own->width = made.pixels->w;
            own->height = made.pixels->h;
            src = std::move(own);
        }
    }
    made.source = std::move(src);
    return made;
}

}  // namespace tl
