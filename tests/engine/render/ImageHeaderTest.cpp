/*
 * Builds the opening bytes of PNG, JPEG, GIF and BMP pictures by hand and checks what
 * ImageHeader::read makes of them: the format, the claimed size and whether that size is within
 * limits. None of the strings holds picture data, so the answer has to come from the header. The
 * byte-order helpers feed one builder per format, and the builders fill a table of cases; a second
 * test sends such a PNG through the sprite cache.
 */
#include "engine/render/ImageHeader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/render/RenderAssets.h"

namespace tl {
namespace {

// Highest byte first, as PNG stores numbers: 4096 gives 00 00 10 00.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
std::string le16(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
std::string le32(uint32_t v) {
    return le16(v & 0xffff) + le16(v >> 16);
}

std::string png(uint32_t w, uint32_t h) {
    // Explicit lengths keep the zero bytes, where a plain literal would be cut short. 13 counts
    // the IHDR data: 4 + 4 for the size, then 5. The checksum field is zero, so these cases pass
    // only while the reader does not verify it.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
}
// A JPEG with an APP0 segment before its start-of-frame, as cameras write them.
std::string jpeg(uint16_t w, uint16_t h) {
    // The length 0x10 is 16: its own 2 bytes, then 5 and 9. Stepping over it lands on the FF C0
    // marker.
    std::string app0 = std::string("\xFF\xE0\x00\x10", 4) + std::string("JFIF\0", 5) + std::string(9, '\0');
    // JPEG puts height before width, unlike the other three formats.
    std::string sof = std::string("\xFF\xC0\x00\x11\x08", 5) + static_cast<char>(h >> 8) +
                      static_cast<char>(h) + static_cast<char>(w >> 8) + static_cast<char>(w) +
                      std::string(10, 0);
    return std::string("\xFF\xD8", 2) + app0 + sof;
}
std::string gif(uint16_t w, uint16_t h) {
    return "GIF89a" + le16(w) + le16(h) + std::string(3, '\0');
}
std::string bmp(int32_t w, int32_t h) {
    // A negative height means rows stored top down: -32 is written as E0 FF FF FF, and 32 is
    // expected back.
    return "BM" + std::string(16, '\0') + le32(static_cast<uint32_t>(w)) + le32(static_cast<uint32_t>(h)) +
           std::string(4, '\0');
}

struct HeaderCase {
    const char* name;
    std::string bytes;
    bool known;
    const char* format;
    int width, height;
    bool within;
};

TEST(ImageHeaderTest, ReadsTheClaimedSizeOfEachFormatAndJudgesTheLimit) {
    // A width too large for int is expected as 0x7fffffff. The truncated PNG keeps 20 bytes, which
    // end after the width, so its height is missing.
    const HeaderCase cases[] = {
        {"small png", png(512, 256), true, "png", 512, 256, true},
        {"png at the limit", png(4096, 4096), true, "png", 4096, 4096, true},
        {"png one over a side", png(4097, 16), true, "png", 4097, 16, false},
        {"png of 65535 a side", png(65535, 65535), true, "png", 65535, 65535, false},
        {"png beyond int", png(0xffffffffu, 1), true, "png", 0x7fffffff, 1, false},
        {"png of zero width", png(0, 10), true, "png", 0, 10, false},
        {"jpeg after an app segment", jpeg(640, 480), true, "jpeg", 640, 480, true},
        {"jpeg of 65535 a side", jpeg(65535, 65535), true, "jpeg", 65535, 65535, false},
        {"gif", gif(100, 50), true, "gif", 100, 50, true},
        {"gif of 65535 a side", gif(65535, 65535), true, "gif", 65535, 65535, false},
        {"bmp drawn top down", bmp(64, -32), true, "bmp", 64, 32, true},
        {"bmp of 65535 a side", bmp(65535, 65535), true, "bmp", 65535, 65535, false},
        {"truncated png", png(10, 10).substr(0, 20), false, "", 0, 0, false},
        {"jpeg with no frame", std::string("\xFF\xD8\xFF\xD9", 4), false, "", 0, 0, false},
        {"text", "hello, this is not a picture at all", false, "", 0, 0, false},
        {"empty", "", false, "", 0, 0, false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto h = ImageHeader::read(c.bytes);
        // A mismatch ends the test here, so h is not read when empty and later rows do not run.
        ASSERT_EQ(h.has_value(), c.known);
        if (!h) continue;
        EXPECT_EQ(h->format, c.format);
        EXPECT_EQ(h->width, c.width);
        EXPECT_EQ(h->height, c.height);
        EXPECT_EQ(h->withinLimits(), c.within);
    }
}

// A shipped PNG that claims 65535 × 65535 is refused from its header, with one log line,
// instead of asking for gigabytes.
TEST(ImageHeaderTest, TheSpriteCacheRefusesAPictureClaimingAHugeSize) {
    test::RenderTest rt;
    rt.te.writeAsset("sprites/huge.png", png(65535, 65535));
    EXPECT_EQ(rt.sprites().get("sprites/huge"), nullptr);
    EXPECT_EQ(rt.te.logLines("65535x65535"), 1);
    EXPECT_NE(rt.sprites().get("sprites/blue"), nullptr) << "ordinary PNGs still load";
}

}  // namespace
}  // namespace tl
