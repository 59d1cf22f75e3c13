// Pictures from outside decoded to RGBA, refused unless they are whole PNGs or JPEGs within limits.

#pragma once

#include <SDL2/SDL_surface.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/render/Sprite.h"

namespace tl {

// The largest picture taken from outside.
struct ImageLimits {
    int maxSide = 4096;
    long long maxPixels = 8LL * 1024 * 1024;  // 3840 × 2160 fits
};

// PNG and JPEG bytes from outside the app to RGBA surfaces, and surfaces back to PNG bytes.
// Only PNG and JPEG are accepted, a truncated file is refused, and the size is read from the
// header before decoding so a small file cannot ask for a huge picture.
class ImageCodec {
  public:
    enum class Format { Unknown, Png, Jpeg };

    static Format sniff(std::string_view bytes);
    // Width and height as the file's header gives them; nullopt for anything else or a broken header.
    static std::optional<std::pair<int, int>> peekSize(std::string_view bytes);
    // A 32-bit RGBA surface (bytes R, G, B, A in memory); nullptr with the reason in `error`.
    static SurfacePtr decode(std::string_view bytes, std::string* error = nullptr, ImageLimits limits = {});
    // The surface as PNG bytes; nullopt with the reason in `error`.
    static std::optional<std::string> encodePng(SDL_Surface& surface, std::string* error = nullptr);
};

}  // namespace tl
