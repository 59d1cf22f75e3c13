/*
 * Encoded pictures made in memory are passed through ImageCodec to check what it accepts, what it
 * refuses and why. Accepted bytes must give a surface of the right size and pixels. Refused bytes
 * must give no surface and an error text containing the expected reason, which a parameterised
 * table checks one input at a time.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/ImageCodec.h"
#include "support/ImageFixtures.h"

namespace tl::test {
namespace {

TEST(ImageCodec, PngRoundTripKeepsEveryPixel) {
    const std::string png = pngBytes(37, 21, 11);
    EXPECT_EQ(ImageCodec::sniff(png), ImageCodec::Format::Png);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ImageCodec::peekSize(png), (std::pair{37, 21}));
    std::string error;
    SurfacePtr s = ImageCodec::decode(png, &error);
    ASSERT_TRUE(s) << error;
    const SurfacePtr want = patternSurface(37, 21, 11);
    ASSERT_EQ(s->w, 37);
    ASSERT_EQ(s->h, 21);
    // Each pixel is found through its own surface's pitch, because rows may be padded differently.
    // Only the 37 × 4 bytes of real pixels in a row are compared.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(0, std::memcmp(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4,
                                     static_cast<Uint8*>(want->pixels) + y * want->pitch + x * 4, 4))
                << x << "," << y;
}

TEST(ImageCodec, JpegDecodesAtItsOwnSize) {
    const std::string jpg = jpegBytes(120, 80, 40);
    EXPECT_EQ(ImageCodec::peekSize(jpg), (std::pair{120, 80}));
    std::string error;
    SurfacePtr s = ImageCodec::decode(jpg, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->w, 120);
    EXPECT_EQ(s->h, 80);
    EXPECT_EQ(s->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    // The pattern's red at x = 10 is 10 × 7 + 40 = 110, so anything from 98 to 122 passes.
    EXPECT_NEAR(redAt(*s, 10, 10), 10 * 7 + 40, 12);  // lossy, but close
}

// A PNG header claiming a size, with a valid signature and IHDR and nothing else.
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string png = pngBytes(2, 2);
    // Width starts at byte 16, after the 8-byte signature and the chunk's length and type, and
    // height at byte 20. Both are big-endian: 5000 is written as 00 00 13 88.
    for (int i = 0; i < 4; ++i) {
        png[static_cast<size_t>(16 + i)] = static_cast<char>(w >> (24 - 8 * i));
        png[static_cast<size_t>(20 + i)] = static_cast<char>(h >> (24 - 8 * i));
    }
    return png;
}

struct Refused {
    // This also becomes the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string bytes;
    // Only a part of the error text, so the full wording may change around it.
    const char* reason;
};
// GoogleTest finds this by argument type and prints the row's name in place of its raw bytes.
void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

class ImageCodecRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(ImageCodecRefuses, WithAReason) {
    std::string error;
    EXPECT_FALSE(ImageCodec::decode(GetParam().bytes, &error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The size rows each hit a different limit. 5000 × 10 is few pixels but too long a side, while
// 4000 × 4000 is 16 million pixels with neither side as long. 0x80000000 is one more than a signed
// 32-bit int can hold.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageCodecRefuses,
    ::testing::Values(Refused{"Empty", "", "not a PNG or JPEG"},
                      Refused{"Text", "<html>404</html>", "not a PNG or JPEG"},
                      Refused{"Gif", "GIF89a\x01\x00\x01\x00\x80\x00\x00", "not a PNG or JPEG"},
                      Refused{"Bmp", "BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00",
                              "not a PNG or JPEG"},
                      Refused{"TruncatedPng",
                              [] {
                                  std::string p = pngBytes(64, 64, 1);
                                  return p.substr(0, p.size() / 2);
                              }(),
                              "truncated"},
                      Refused{"PngCutBeforeTheEnd",
                              [] {
                                  std::string p = pngBytes(64, 64, 1);
                                  // Removes the 12-byte end chunk and 18 bytes before it, so
                                  // nearly all the picture is present and it must still be
                                  // refused.
                                  return p.substr(0, p.size() - 30);
                              }(),
                              "truncated"},
                      Refused{"TruncatedJpeg", jpegBytes(64, 64, 1).substr(0, 400), "truncated"},
                      Refused{"JpegWithoutFrame", std::string("\xFF\xD8\xFF\xD9", 4), "header"},
                      Refused{"HugePng", pngHeader(100000, 100000), "too large"},
                      Refused{"TooWide", pngHeader(5000, 10), "too large"},
                      Refused{"TooManyPixels", pngHeader(4000, 4000), "too large"},
                      Refused{"ZeroSized", pngHeader(0, 10), "header"},
                      Refused{"SizeBeyondInt", pngHeader(0x80000000u, 1), "image"},
                      Refused{"CorruptData",
                              [] {
                                  std::string p = pngBytes(64, 64, 1);
                                  // The signature, the size header and the last 20 bytes stay
                                  // intact, so the failure must come from the picture data.
                                  for (size_t i = 60; i < p.size() - 20; ++i)
                                      p[i] = static_cast<char>(i * 31);
                                  return p;
                              }(),
                              "undecodable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageCodec, LimitsCanBeTightened) {
    const std::string png = pngBytes(300, 10);
    ImageLimits small;
    small.maxSide = 256;
    std::string error;
    // The same bytes pass with the default limits below, so the 300-pixel width against the limit
    // of 256 is what refuses them.
    EXPECT_FALSE(ImageCodec::decode(png, &error, small));
    EXPECT_TRUE(ImageCodec::decode(png, &error));
}

}  // namespace
}  // namespace tl::test
