// Screenshots: the renderer's output read back and written as a PNG, replacing only a regular file.

#pragma once

#include <SDL2/SDL_render.h>

#include <string>

namespace tl {

// A screenshot may replace a regular file or take a new name, nothing else: never a device, a
// FIFO or whatever a symlink points at. False with the reason in `why`.
bool screenshotMayReplace(const std::string& path, std::string& why);
// The pixels of `area` (output pixels) of what the renderer drew, opaque, written whole as a PNG
// at `pngPath`: a reader never sees half a file. False with the reason in `why`.
bool writeScreenshot(SDL_Renderer* renderer, const SDL_Rect& area, const std::string& pngPath,
                     std::string& why);

}  // namespace tl
