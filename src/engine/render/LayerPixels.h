// The pixel arithmetic of a painted layer: colour and cover from two grounds, and pixels laid over.

#pragma once

#include "engine/render/Sprite.h"

namespace tl {

// The pictures painted over black and over white, and what lies under them is known: each pixel's
// colour and cover (alpha), to lay them over anything as drawing them there would.
SurfacePtr separate(const SurfacePtr& overBlack, const SurfacePtr& overWhite);
// Lays separated pixels over a painting of `width` pixels a row (ARGB8888) with their top left at
// (x0, y0), pixel by pixel: pixels they do not touch stay exactly as they were.
void layOver(Uint32* painting, int width, const SDL_Surface& top, int x0, int y0);

}  // namespace tl
