// The picture cache's files on disk: rasterised pixels by content and size, and the sizes drawn before.

#include "engine/render/SpriteDiskCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/base/Files.h"

namespace tl {

namespace {

// Keeps rasterised pictures and their drawn sizes in files that later runs can trust or discard.
// The content hash and pixel size give a file its name, and both are repeated in a header that is
// compared again before the pixels are used. Writing and reading share one checksum over the rows,
// while the cheaper presence check stops at header and length. Both checks renew the file's write
// time, which is the order pruning deletes by. The functions share no state beyond the files
// themselves.
constexpr char kPixelMagic[8] = {'T', 'L', 'P', 'X', '0', '0', '0', '2'};

// A checksum of the pixel rows, four words at a time so it costs little beside the read.
uint64_t pixelChecksum(const SDL_Surface& s) {
    // Different seeds keep the lanes apart, so equal words in neighbouring lanes do not cancel in
    // the final mix.
    uint64_t lane[4] = {1, 2, 3, 4};
    const size_t rowBytes = static_cast<size_t>(s.w) * 4;
    for (int y = 0; y < s.h; ++y) {
        // Steps by pitch but sums only the row's own bytes, so padding never affects the result
        // and surfaces of different pitch agree.
        const auto* row = static_cast<const unsigned char*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
        size_t i = 0;
        for (; i + 32 <= rowBytes; i += 32)
            for (int k = 0; k < 4; ++k) {
                uint64_t w;
                std::memcpy(&w, row + i + 8 * k, 8);
                lane[k] = (lane[k] ^ w) * 0x9E3779B97F4A7C15ull;
            }
        // The bytes left after the last full 32: a row 10 pixels wide has 40 bytes, 32 through the
        // lanes and 8 here.
        for (; i < rowBytes; ++i) lane[0] = (lane[0] ^ row[i]) * 1099511628211ull;
        lane[1] ^= static_cast<uint64_t>(y);
    }
    return lane[0] ^ (lane[1] << 1) ^ (lane[2] << 2) ^ (lane[3] << 3);
}

// Written and read as raw memory, so a change of field order or type makes existing files
// unreadable and needs a new magic.
struct PixelHeader {
    char magic[8];
    uint64_t content;  // the SVG's hash
    uint64_t checksum;
    int32_t surfaceW, surfaceH;
};

constexpr char kDrawnHeader[] = "tapalong drawn sizes 1";
constexpr size_t kMaxDrawnSizes = 4096;
constexpr float kMinDrawn = 1.0f / 64, kMaxDrawn = 4.0f;

}  // namespace

// Goes through uint8_t so bytes above 127 hash alike whether char is signed or not. The result
// names files on disk, so changing the arithmetic orphans those already there.
uint64_t pictureContentHash(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::filesystem::path pixelFile(const std::filesystem::path& dir, uint64_t content, int tw, int th) {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.px", static_cast<unsigned long long>(content), tw, th);
    return dir / name;
}

SurfacePtr readPixels(const std::filesystem::path& file, uint64_t content, int tw, int th) {
    std::ifstream in(file, std::ios::binary);
    PixelHeader h{};
    if (!in || !in.read(reinterpret_cast<char*>(&h), sizeof h)) return nullptr;
    if (std::memcmp(h.magic, kPixelMagic, sizeof kPixelMagic) != 0 || h.content != content ||
        h.surfaceW != tw || h.surfaceH != th)
        return nullptr;
    SurfacePtr s = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    // Wide enough that the product with th below is not computed in int.
    const auto rowBytes = static_cast<std::streamsize>(tw) * 4;
    if (s->pitch == rowBytes) {  // the usual case: one read for the whole picture
        if (!in.read(static_cast<char*>(s->pixels), rowBytes * th)) return nullptr;
    } else {
        for (int y = 0; y < th; ++y)
            if (!in.read(static_cast<char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch, rowBytes))
                return nullptr;
    }
    // Bytes left after the last row also reject the file.
    if (in.peek() != std::char_traits<char>::eof() || pixelChecksum(*s) != h.checksum) return nullptr;
    // A failure to set the time is ignored, since the pixels are already verified.
    std::error_code ec;
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);  // used
    return s;
}

bool pixelsOnDisk(const std::filesystem::path& file, uint64_t content, int tw, int th) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    // Opened at its end, so the position is the length; the header is then read from the start.
    const auto length = in ? static_cast<uintmax_t>(in.tellg()) : 0;
    PixelHeader h{};
    if (!in || !in.seekg(0) || !in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    if (std::memcmp(h.magic, kPixelMagic, sizeof kPixelMagic) != 0 || h.content != content ||
        h.surfaceW != tw || h.surfaceH != th ||
        length != sizeof h + static_cast<uintmax_t>(tw) * static_cast<uintmax_t>(th) * 4)
        return false;
    std::error_code ec;
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);  // used
    return true;
}

bool writePixels(const std::filesystem::path& file, const SDL_Surface& s, uint64_t content) {
    PixelHeader h{};
    std::memcpy(h.magic, kPixelMagic, sizeof kPixelMagic);
    h.content = content;
    h.checksum = pixelChecksum(s);
    h.surfaceW = s.w;
    h.surfaceH = s.h;
    // The pieces only point into h and the surface, so both must stay alive until the write
    // returns. Rows go out without padding, which gives the exact length pixelsOnDisk expects.
    std::vector<std::string_view> pieces;
    pieces.reserve(static_cast<size_t>(s.h) + 1);
    pieces.emplace_back(reinterpret_cast<const char*>(&h), sizeof h);
    for (int y = 0; y < s.h; ++y)
        pieces.emplace_back(static_cast<const char*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch,
                            static_cast<size_t>(s.w) * 4);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return writeFileAtomically(file, pieces, nullptr, Durability::Cache);
}

void prunePixels(const std::filesystem::path& dir, uintmax_t budget) {
    if (dir.empty()) return;
    struct File {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        uintmax_t bytes;
    };
    std::vector<File> files;
    uintmax_t total = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".px" || !it->is_regular_file(ec)) continue;
        File f{it->path(), it->last_write_time(ec), it->file_size(ec)};
        // A file that cannot be examined is skipped; the next successful increment clears ec, so
        // the scan goes on.
        if (ec) continue;
        total += f.bytes;
        files.push_back(std::move(f));
    }
    if (total <= budget) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const File& f : files) {
        // Stopping below the budget leaves room before the next prune: with 64 MiB, deletion runs
        // until at most 48 MiB remain.
        if (total <= budget / 4 * 3) break;
        // Only a file really removed lowers the total, so one that stays makes the loop go on to
        // the next oldest.
        if (std::filesystem::remove(f.path, ec)) total -= f.bytes;
    }
}

std::unordered_map<uint64_t, float> readDrawnSizes(const std::filesystem::path& file) {
    std::unordered_map<uint64_t, float> out;
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line != kDrawnHeader) return out;
    while (out.size() < kMaxDrawnSizes && std::getline(in, line)) {
        unsigned long long content = 0;
        float drawn = 0;
        char extra = 0;
        // The third conversion catches trailing text: "ff 1.5 x" gives 3 and is skipped. Written
        // as !(drawn > 0), the test also rejects NaN.
        if (std::sscanf(line.c_str(), "%16llx %f %c", &content, &drawn, &extra) != 2 || !(drawn > 0))
            continue;
        // A repeated hash keeps its last line; a size of 10 becomes 4.
        out[content] = std::clamp(drawn, kMinDrawn, kMaxDrawn);
    }
    return out;
}

void writeDrawnSizes(const std::filesystem::path& file, const std::unordered_map<uint64_t, float>& sizes) {
    std::ostringstream text;
    text << kDrawnHeader << '\n';
    size_t n = 0;
    for (const auto& [content, drawn] : sizes) {
        // Past the cap, which entries are left out depends on the map's order.
        if (n++ == kMaxDrawnSizes) break;
        char line[64];
        // Five decimals can round below the minimum, 0.015625 to 0.01562, and the clamp on reading
        // restores it.
        std::snprintf(line, sizeof line, "%016llx %.5f\n", static_cast<unsigned long long>(content),
                      std::clamp(drawn, kMinDrawn, kMaxDrawn));
        text << line;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    writeFileAtomically(file, std::move(text).str(), nullptr, Durability::Cache);
}

}  // namespace tl
