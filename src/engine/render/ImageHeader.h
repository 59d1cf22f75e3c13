// A picture file's size read from its header, before anything is decoded.

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tl {

// The size a picture file says it has, read from its header before anything is decoded, so a
// file that claims an enormous size is refused without allocating for it.
struct ImageHeader {
    // The largest side and pixel count any decoded picture may have.
    static constexpr int kMaxSide = 4096;
    static constexpr long long kMaxPixels = 4096LL * 4096LL;

    std::string format;  // "png", "jpeg", "gif", "bmp"
    int width = 0;
    int height = 0;

    // The header of a PNG, JPEG, GIF or BMP file; nullopt for anything else or a short file.
    static std::optional<ImageHeader> read(std::string_view bytes);
    bool withinLimits() const {
        return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
               static_cast<long long>(width) * height <= kMaxPixels;
    }
};

}  // namespace tl
