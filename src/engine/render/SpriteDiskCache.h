// The picture cache's files on disk: rasterised pixels by content and size, and the sizes drawn before.

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/render/Sprite.h"

namespace tl {

// Rasterised pictures are kept on disk, keyed by the SVG's bytes and the pixel size, so later
// starts skip the rasteriser. A file that does not read back exactly (size, key or checksum) is
// made again. Any thread: each call works on the files it is given.

// The key of an SVG's bytes.
uint64_t pictureContentHash(const std::string& bytes);
// Where the pixels of the SVG `content` at tw × th are kept under `dir`.
std::filesystem::path pixelFile(const std::filesystem::path& dir, uint64_t content, int tw, int th);
// The pixels kept in `file`, if it holds exactly these; marks the file used.
SurfacePtr readPixels(const std::filesystem::path& file, uint64_t content, int tw, int th);
// True when the file holds this picture at this size, judged by its header and length; a body
// that does not check out is found when it is read, and the picture made again then.
bool pixelsOnDisk(const std::filesystem::path& file, uint64_t content, int tw, int th);
// True when the file is in place.
bool writePixels(const std::filesystem::path& file, const SDL_Surface& s, uint64_t content);
// The disk cache is kept within a budget (checked as the cache closes): each size a picture was
// ever made at stays there, and a window resized through many sizes makes many. Past the budget
// the files least recently used go first (a read marks a file used), down to three quarters.
void prunePixels(const std::filesystem::path& dir, uintmax_t budget);

// The drawn sizes kept between runs (a file in the pixels' folder): a line per SVG, its content
// hash and the largest size it was drawn at (reference pixels per reference pixel of its own). A
// file from outside is read with care: bad lines are skipped, values kept within range, and only
// so many lines are read.
inline constexpr char kDrawnSizes[] = "drawn-sizes";
std::unordered_map<uint64_t, float> readDrawnSizes(const std::filesystem::path& file);
void writeDrawnSizes(const std::filesystem::path& file, const std::unordered_map<uint64_t, float>& sizes);

}  // namespace tl
