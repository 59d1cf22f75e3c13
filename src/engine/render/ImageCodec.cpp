// Pictures from outside decoded to RGBA, refused unless they are whole PNGs or JPEGs within limits.

#include "engine/render/ImageCodec.h"

#include "engine/render/ImageHeader.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>

namespace tl {

namespace {

// Decoding puts outside bytes through checks before SDL_image sees them: the signature picks the
// format, the header's size is held against the limits, and the end of the data must carry the
// format's end marker. The decoded surface must then match the header's size and is converted to
// RGBA32 if it is anything else. Encoding runs the other way, through an SDL_RWops whose callbacks
// append to a string.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A complete PNG ends with its IEND chunk; a JPEG with the end-of-image marker. A few trailing
// bytes (padding some tools add) are tolerated.
constexpr size_t kTrailerWindow = 64;

// Plain char may be signed, in which case 0xFF would read as -1 and never equal the constants
// compared with it.
unsigned byteAt(std::string_view b, size_t i) {
    return static_cast<unsigned char>(b[i]);
}
// Data of 64 bytes or less is returned whole; of 1000 bytes, those from offset 936 on.
std::string_view tail(std::string_view b) {
    return b.substr(b.size() > kTrailerWindow ? b.size() - kTrailerWindow : 0);
}

bool complete(std::string_view b, ImageCodec::Format f) {
    if (f == ImageCodec::Format::Png) return tail(b).find("IEND") != std::string_view::npos;
    return tail(b).find("\xFF\xD9") != std::string_view::npos;
}

// Growing in-memory output for SDL_image's writers.
size_t appendWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    return count;
}
// Offset and origin are ignored and the end is reported as the position, since writes can only
// append. A writer that went back to patch earlier bytes would add them at the end instead.
Sint64 appendSeek(SDL_RWops* rw, Sint64, int) {
    return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
}
Sint64 appendSize(SDL_RWops* rw) {
    return appendSeek(rw, 0, RW_SEEK_END);
}
// Frees only the SDL_RWops; the string belongs to encodePng.
int appendClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

ImageCodec::Format ImageCodec::sniff(std::string_view b) {
    if (b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0) return Format::Png;
    if (b.size() >= 3 && byteAt(b, 0) == 0xFF && byteAt(b, 1) == 0xD8 && byteAt(b, 2) == 0xFF)
        return Format::Jpeg;
    return Format::Unknown;
}

std::optional<std::pair<int, int>> ImageCodec::peekSize(std::string_view b) {
    // ImageHeader::read also knows GIF and BMP, which must not get through here.
    if (sniff(b) == Format::Unknown) return std::nullopt;
    const auto header = ImageHeader::read(b);
    if (!header) return std::nullopt;
    return std::pair{header->width, header->height};
}

SurfacePtr ImageCodec::decode(std::string_view bytes, std::string* error, ImageLimits limits) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return SurfacePtr{};
    };
    const Format format = sniff(bytes);
    if (format == Format::Unknown) return fail("not a PNG or JPEG image");
    const auto size = peekSize(bytes);
    if (!size || size->first <= 0 || size->second <= 0) return fail("unreadable image header");
    // The product is taken in long long because a caller's limits may allow sides that overflow
    // int. With the defaults, 4096x4096 passes the side test but its 16777216 pixels exceed
    // 8388608.
    if (size->first > limits.maxSide || size->second > limits.maxSide ||
        static_cast<long long>(size->first) * size->second > limits.maxPixels)
        return fail("image too large: " + std::to_string(size->first) + "x" + std::to_string(size->second));
    if (!complete(bytes, format)) return fail("truncated image");

    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    // The 1 hands `rw` over to be closed, on failure too. Naming the type keeps SDL_image to the
    // format sniffed.
    SurfacePtr decoded = adoptSurface(IMG_LoadTyped_RW(rw, 1, format == Format::Png ? "PNG" : "JPG"));
    if (!decoded) return fail(std::string("undecodable image: ") + IMG_GetError());
    // The limits were tested on the header's numbers, so they hold for the surface only if both
    // sizes agree.
    if (decoded->w != size->first || decoded->h != size->second)
        return fail("image size differs from its header");
    if (decoded->format->format == SDL_PIXELFORMAT_RGBA32) return decoded;
    SurfacePtr rgba = adoptSurface(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return fail(SDL_GetError());
    return rgba;
}

std::optional<std::string> ImageCodec::encodePng(SDL_Surface& surface, std::string* error) {
    std::string out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->write = appendWrite;
    rw->seek = appendSeek;
    rw->size = appendSize;
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->close = appendClose;
    // The 1 closes `rw` through appendClose whatever the outcome, so neither path below frees it.
    if (IMG_SavePNG_RW(&surface, rw, 1) != 0 || out.empty()) {
        if (error) *error = std::string("PNG encoding failed: ") + IMG_GetError();
        return std::nullopt;
    }
    return out;
}

}  // namespace tl
