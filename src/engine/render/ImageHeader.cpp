// A picture file's size read from its header, before anything is decoded.

#include "engine/render/ImageHeader.h"

#include <cstdint>
#include <cstdlib>

namespace tl {

namespace {

// Finds a picture's width and height in its leading bytes: `read` tells the format by its
// signature, takes PNG, GIF and BMP sizes from fixed offsets, and leaves JPEG to a walk over its
// segments. The byte readers check no bounds, so the length must be tested before they are called.
// A zero side is passed on as it is.
uint32_t be16(std::string_view b, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 8) | static_cast<uint8_t>(b[at + 1]);
}
uint32_t be32(std::string_view b, size_t at) {
    return (be16(b, at) << 16) | be16(b, at + 2);
}
// Low byte first: 0x80 0x07 gives 0x0780, 1920.
uint32_t le16(std::string_view b, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) | static_cast<uint8_t>(b[at]);
}
int32_t le32(std::string_view b, size_t at) {
    return static_cast<int32_t>((le16(b, at + 2) << 16) | le16(b, at));
}

// Sides beyond int are reported as the largest int, which no limit allows.
int side(uint64_t v) {
    return v > 0x7fffffffu ? 0x7fffffff : static_cast<int>(v);
}

std::optional<ImageHeader> jpeg(std::string_view b) {
    // Walk the markers to the first start-of-frame, which holds the size.
    size_t p = 2;
    // Four bytes are the marker and the length after it, the most read before the frame's own
    // check.
    while (p + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[p]) != 0xFF) return std::nullopt;
        const uint8_t marker = static_cast<uint8_t>(b[p + 1]);
        if (marker == 0xFF) {  // fill byte
            // One byte only, as the next 0xFF may begin the real marker.
            ++p;
            continue;
        }
        // These markers stand alone, with no length to skip by.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            p += 2;
            continue;
        }
        const uint32_t length = be16(b, p + 2);
        // The length counts its own two bytes, so a smaller one is broken.
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the range but do not start a frame.
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (p + 9 > b.size()) return std::nullopt;
            // Height comes first: after the length and a precision byte, 04 38 07 80 is 1080 high
            // and 1920 wide.
            return ImageHeader{"jpeg", side(be16(b, p + 7)), side(be16(b, p + 5))};
        }
        // The marker's two bytes are not in the length: a length of 16 moves on 18.
        p += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> ImageHeader::read(std::string_view b) {
    if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) &&
        b.substr(12, 4) == "IHDR")
        return ImageHeader{"png", side(be32(b, 16)), side(be32(b, 20))};
    if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8)
        return jpeg(b);
    if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return ImageHeader{"gif", side(le16(b, 6)), side(le16(b, 8))};
    if (b.size() >= 26 && b.substr(0, 2) == "BM") {
        // Height is negative for top-down bitmaps.
        const int64_t w = le32(b, 18), h = le32(b, 22);
        // In 64 bits even the lowest int32 has an absolute value, 2147483648, which `side` then
        // caps.
        return ImageHeader{"bmp", side(static_cast<uint64_t>(std::llabs(w))),
                           side(static_cast<uint64_t>(std::llabs(h)))};
    }
    return std::nullopt;
}

}  // namespace tl
