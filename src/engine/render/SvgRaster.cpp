// Rasterising an SVG at a pixel size: the picture whole, or in bands of rows put together.

#include "engine/render/SvgRaster.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/WorkerPool.h"
#include "engine/render/SvgBand.h"
#include "engine/render/SvgSizing.h"

namespace tl {

// Turns SVG text into ARGB8888 surfaces through SDL_image, whole or in bands of rows. For bands,
// the height is split into row ranges, the root tag is rewritten for each, and the resulting
// surfaces are stacked in order. Cutting is all or nothing: a band that cannot be written, or that
// comes back missing or in another size, makes the whole picture be rasterised in one piece.
SurfacePtr toArgb(SurfacePtr raw) {
    return raw ? adoptSurface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0)) : nullptr;
}

SurfacePtr rasterise(const std::string& svg, int tw, int th) {
    // The stream reads straight from the string's memory, so `svg` must outlive it; the loader
    // leaves the stream open, hence the close below.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SurfacePtr out = toArgb(adoptSurface(rw ? IMG_LoadSizedSVG_RW(rw, tw, th) : nullptr));
    if (rw) SDL_RWclose(rw);
    return out;
}

// Moves the viewBox down to the band at an unchanged scale: a box 100 units high made at th = 200
// has uy = 0.5, so y0 = 50 with 50 rows gives a box starting 25 units down and 25 high.
std::optional<std::string> bandOf(const std::string& svg, int tw, int th, int y0, int rows) {
    const size_t start = svg.find("<svg");
    // `tag` stops short of the '>', which comes back with svg.substr(end) when the text is joined
    // again.
    const size_t end = start == std::string::npos ? start : svg.find('>', start);
    if (end == std::string::npos) return std::nullopt;
    const std::string tag = svg.substr(start, end - start);
    const auto w = svgLength(svgAttribute(tag, "width"));
    const auto h = svgLength(svgAttribute(tag, "height"));
    float bx = 0, by = 0, bw = 0, bh = 0;
    if (const auto box = svgAttribute(tag, "viewBox")) {
        std::string numbers = *box;
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::istringstream in(numbers);
        if (!(in >> bx >> by >> bw >> bh) || !(bw > 0) || !(bh > 0)) return std::nullopt;
        // A box of another shape than the picture is fitted inside it: left whole.
        if (w && h && std::fabs(*w * bh - *h * bw) > 1e-3f * *w * bh) return std::nullopt;
    } else if (w && h) {
        // Without a viewBox, user units are the picture's own pixels, counted from 0, 0.
        bw = *w;
        bh = *h;
    } else {
        return std::nullopt;
    }
    if (svgAttribute(tag, "preserveAspectRatio")) return std::nullopt;
    // The attributes replaced are dropped from the tag (each once, as written).
    std::string rest = tag.substr(4);
    // Left in place, these would stand twice in the new tag.
    for (const char* name : {"width", "height", "viewBox"}) {
        const auto a = findSvgAttribute(rest, name);
        if (!a) continue;
        if (a->close == std::string::npos) return std::nullopt;
        rest.erase(a->name, a->close + 1 - a->name);
    }
    const double ux = static_cast<double>(bw) / tw, uy = static_cast<double>(bh) / th;  // units per pixel
    char size[256];
    std::snprintf(size, sizeof size, " width=\"%d\" height=\"%d\" viewBox=\"%.6f %.6f %.6f %.6f\"", tw, rows,
                  static_cast<double>(bx), by + y0 * uy, tw * ux, rows * uy);
    // The band's rows of user space: shapes that lie wholly outside them are left out.
    const double top = by + y0 * uy, bottom = top + rows * uy;
    // The pad is two pixel rows, expressed in user units.
    return dropShapesOutsideRows(svg.substr(0, start) + "<svg" + size + rest + svg.substr(end),
                                 static_cast<float>(top), static_cast<float>(bottom),
                                 static_cast<float>(2 * uy));
}

void copyRows(SDL_Surface& into, const SDL_Surface& band, int y0) {
    // Rows go one at a time because the two pitches may differ; both surfaces must have four bytes
    // per pixel and the band must fit below y0.
    for (int y = 0; y < band.h; ++y)
        std::memcpy(static_cast<char*>(into.pixels) + static_cast<ptrdiff_t>(y0 + y) * into.pitch,
                    static_cast<const char*>(band.pixels) + static_cast<ptrdiff_t>(y) * band.pitch,
                    static_cast<size_t>(band.w) * 4);
}

SurfacePtr rasteriseInBands(WorkerPool& pool, const std::string& svg, int tw, int th, int bands) {
    // No more bands than rows, so each band has at least one row.
    bands = std::clamp(bands, 1, th);
    std::vector<std::pair<int, int>> rows;  // first row, count
    for (int b = 0; b < bands; ++b) {
        // Each band ends where the next begins, whatever the rounding: th = 10 in 4 bands starts
        // at 0, 2, 5 and 7, with 2, 3, 2 and 3 rows.
        const int y0 = th * b / bands, y1 = th * (b + 1) / bands;
        rows.emplace_back(y0, y1 - y0);
    }
    std::vector<std::string> texts;
    for (const auto& [y0, n] : rows) {
        auto text = bandOf(svg, tw, th, y0, n);
        // All texts are written before any job is submitted, so giving up here leaves no work
        // behind.
        if (!text) return rasterise(svg, tw, th);
        texts.push_back(std::move(*text));
    }
    // The first band here, the others on workers (a band no worker has begun by then is made here
    // too).
    std::vector<Task<SurfacePtr>> others;
    for (size_t b = 1; b < texts.size(); ++b)
        others.push_back(pool.submit(
            JobPriority::Background,
            [](const std::string& text, int w, int h) { return rasterise(text, w, h); }, std::move(texts[b]),
            tw, rows[b].second));
    std::vector<SurfacePtr> parts;
    parts.push_back(rasterise(texts[0], tw, rows[0].second));
    // Taken in the order submitted, which keeps parts[b] matched to rows[b].
    for (auto& t : others) parts.push_back(t.take());
    SurfacePtr out = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    for (size_t b = 0; b < parts.size(); ++b) {
        const SDL_Surface* part = parts[b].get();
        // Checked before copying, since a part of another size would leave gaps or write past its
        // rows.
        if (!part || part->w != tw || part->h != rows[b].second) return rasterise(svg, tw, th);
        copyRows(*out, *part, rows[b].first);
    }
    return out;
}

}  // namespace tl
