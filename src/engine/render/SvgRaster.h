// Rasterising an SVG at a pixel size: the picture whole, or in bands of rows put together.

#pragma once

#include <optional>
#include <string>

#include "engine/render/Sprite.h"

namespace tl {

class WorkerPool;

// The pixels as ARGB8888 (null stays null).
SurfacePtr toArgb(SurfacePtr raw);
// SDL_image's rasteriser, the picture whole at tw × th.
SurfacePtr rasterise(const std::string& svg, int tw, int th);
// The root tag with its size and viewBox replaced: the band of rows [y0, y0 + rows) of the
// picture rasterised at tw × th, as a picture of its own (tw × rows).
std::optional<std::string> bandOf(const std::string& svg, int tw, int th, int y0, int rows);
// A big picture is rasterised in bands of rows side by side on the pool's workers (a background
// alone takes tens of milliseconds on one thread), then put together; a picture that cannot be
// cut is made whole.
SurfacePtr rasteriseInBands(WorkerPool& pool, const std::string& svg, int tw, int th, int bands);
// Copies a band's rows into the whole picture's from row y0.
void copyRows(SDL_Surface& into, const SDL_Surface& band, int y0);

// Pictures of at least this many pixels are rasterised in bands, one per thread.
inline constexpr int kBandedAbove = 512 * 512;
inline constexpr int kBands = 8;

}  // namespace tl
