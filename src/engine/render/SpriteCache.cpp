#include "engine/render/SpriteCache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <tuple>

#include "engine/base/CpuShare.h"
#include "engine/base/Files.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/SvgBand.h"

namespace tl {

namespace {

constexpr int kMaxSurfaceSide = 2048;

// Where an attribute of the root <svg> tag is written: its name's first character, its value's
// first character and the value's closing quote (npos when the quote is never closed).
struct AttributeSpan {
    size_t name, value, close;
};

std::optional<AttributeSpan> findSvgAttribute(const std::string& tag, std::string_view name) {
    for (size_t pos = tag.find(name); pos != std::string::npos; pos = tag.find(name, pos + 1)) {
        if (pos == 0 || !std::isspace(static_cast<unsigned char>(tag[pos - 1]))) continue;  // stroke-width
        size_t p = pos + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        return AttributeSpan{pos, p + 1, tag.find(tag[p], p + 1)};
    }
    return std::nullopt;
}

// The value of an attribute of the root <svg> tag, if present.
std::optional<std::string> svgAttribute(const std::string& tag, std::string_view name) {
    const auto a = findSvgAttribute(tag, name);
    if (!a || a->close == std::string::npos) return std::nullopt;
    return tag.substr(a->value, a->close - a->value);
}

std::optional<float> svgLength(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(value->c_str(), &end);
    const std::string unit(end);
    if (end == value->c_str() || !(unit.empty() || unit == "px") || !(v > 0)) return std::nullopt;
    return v;
}

// The size nanosvg gives the picture, for the plain cases (px sizes or a viewBox); nullopt
// otherwise, and the picture is then rasterised at its own size.
std::optional<std::pair<float, float>> svgSize(const std::string& text) {
    const size_t start = text.find("<svg");
    if (start == std::string::npos) return std::nullopt;
    const std::string tag = text.substr(start, text.find('>', start) - start);
    const auto w = svgLength(svgAttribute(tag, "width"));
    const auto h = svgLength(svgAttribute(tag, "height"));
    if (w && h) return std::pair{*w, *h};
    if (svgAttribute(tag, "width") || svgAttribute(tag, "height")) return std::nullopt;
    const auto box = svgAttribute(tag, "viewBox");
    if (!box) return std::nullopt;
    std::string numbers = *box;
    std::replace(numbers.begin(), numbers.end(), ',', ' ');
    std::istringstream in(numbers);
    float x, y, bw, bh;
    if (!(in >> x >> y >> bw >> bh) || !(bw > 0) || !(bh > 0)) return std::nullopt;
    return std::pair{bw, bh};
}

// Whether the root tag is whole and gives the picture a positive size: width and height (in any
// unit), or a viewBox. Anything else nanosvg parses to a picture of no size.
bool svgHasSize(const std::string& text) {
    const size_t start = text.find("<svg");
    if (start == std::string::npos) return false;
    const size_t end = text.find('>', start);
    if (end == std::string::npos) return false;
    const std::string tag = text.substr(start, end - start);
    if (svgSize(text)) return true;
    const auto positive = [&](std::string_view name) {
        const auto v = svgAttribute(tag, name);
        return v && std::strtof(v->c_str(), nullptr) > 0;
    };
    return positive("width") && positive("height");
}

// Output pixels per reference pixel: at most this (a picture drawn much larger than its own
// size), and asked scales are rounded up to a step so that nearly equal sizes share pixels.
constexpr float kMaxScale = 2.0f;
constexpr float kScaleStep = 1.0f / 32;
// Pixels are made again only for a size this much larger than they have: a bobbing or jumping
// picture keeps its pixels.
constexpr float kRemakeAbove = 1.1f;
// A picture drawn larger than it was first drawn at the window's scale (growing under a tween) is
// made this much larger than asked, so growing to twice its size makes it again twice, not at
// every tenth.
constexpr float kGrowAhead = 1.5f;
#ifdef __EMSCRIPTEN__
constexpr bool kWorkerThreads = false;  // the browser build has one thread
// The page has that one thread and keeps no pictures from one start to the next: its first frame
// shows them made at this fraction of the density (a quarter of the pixels to make), and right
// after they are made at the full one, a piece at a time, and take their place.
constexpr float kFirstFrameDensity = 0.5f;
#else
constexpr bool kWorkerThreads = true;
constexpr float kFirstFrameDensity = 1.0f;
#endif

// The pixel size an SVG of the given reference size is rasterised at for a scale, within the limit.
std::pair<int, int> rasterSize(int width, int height, float scale) {
    scale = std::min(
        {scale, static_cast<float>(kMaxSurfaceSide) / width, static_cast<float>(kMaxSurfaceSide) / height});
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

// Rasterised pictures are kept on disk, keyed by the SVG's bytes and the pixel size, so later
// starts skip the rasteriser. A file that does not read back exactly (size, key or checksum) is
// made again.
constexpr char kPixelMagic[8] = {'T', 'L', 'P', 'X', '0', '0', '0', '2'};

uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// A checksum of the pixel rows, four words at a time so it costs little beside the read.
uint64_t pixelChecksum(const SDL_Surface& s) {
    uint64_t lane[4] = {1, 2, 3, 4};
    const size_t rowBytes = static_cast<size_t>(s.w) * 4;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = static_cast<const unsigned char*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
        size_t i = 0;
        for (; i + 32 <= rowBytes; i += 32)
            for (int k = 0; k < 4; ++k) {
                uint64_t w;
                std::memcpy(&w, row + i + 8 * k, 8);
                lane[k] = (lane[k] ^ w) * 0x9E3779B97F4A7C15ull;
            }
        for (; i < rowBytes; ++i) lane[0] = (lane[0] ^ row[i]) * 1099511628211ull;
        lane[1] ^= static_cast<uint64_t>(y);
    }
    return lane[0] ^ (lane[1] << 1) ^ (lane[2] << 2) ^ (lane[3] << 3);
}

struct PixelHeader {
    char magic[8];
    uint64_t content;  // the SVG's hash
    uint64_t checksum;
    int32_t surfaceW, surfaceH;
};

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
    const auto rowBytes = static_cast<std::streamsize>(tw) * 4;
    if (s->pitch == rowBytes) {  // the usual case: one read for the whole picture
        if (!in.read(static_cast<char*>(s->pixels), rowBytes * th)) return nullptr;
    } else {
        for (int y = 0; y < th; ++y)
            if (!in.read(static_cast<char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch, rowBytes))
                return nullptr;
    }
    if (in.peek() != std::char_traits<char>::eof() || pixelChecksum(*s) != h.checksum) return nullptr;
    std::error_code ec;
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);  // used
    return s;
}

// True when the file holds this picture at this size, judged by its header and length; a body
// that does not check out is found when it is read, and the picture made again then.
bool pixelsOnDisk(const std::filesystem::path& file, uint64_t content, int tw, int th) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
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

// True when the file is in place.
bool writePixels(const std::filesystem::path& file, const SDL_Surface& s, uint64_t content) {
    PixelHeader h{};
    std::memcpy(h.magic, kPixelMagic, sizeof kPixelMagic);
    h.content = content;
    h.checksum = pixelChecksum(s);
    h.surfaceW = s.w;
    h.surfaceH = s.h;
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

// The disk cache is kept within a budget (checked as the cache closes): each size a picture was
// ever made at stays there, and a window resized through many sizes makes many. Past the budget
// the files least recently used go first (a read marks a file used), down to three quarters.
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
        if (ec) continue;
        total += f.bytes;
        files.push_back(std::move(f));
    }
    if (total <= budget) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const File& f : files) {
        if (total <= budget / 4 * 3) break;
        if (std::filesystem::remove(f.path, ec)) total -= f.bytes;
    }
}

SurfacePtr toArgb(SurfacePtr raw) {
    return raw ? adoptSurface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0)) : nullptr;
}

// SDL_image's rasteriser, the picture whole at tw × th.
SurfacePtr rasterise(const std::string& svg, int tw, int th) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SurfacePtr out = toArgb(adoptSurface(rw ? IMG_LoadSizedSVG_RW(rw, tw, th) : nullptr));
    if (rw) SDL_RWclose(rw);
    return out;
}

// The root tag with its size and viewBox replaced: the band of rows [y0, y0 + rows) of the
// picture rasterised at tw × th, as a picture of its own (tw × rows).
std::optional<std::string> bandOf(const std::string& svg, int tw, int th, int y0, int rows) {
    const size_t start = svg.find("<svg");
    const size_t end = start == std::string::npos ? start : svg.find('>', start);
    if (end == std::string::npos) return std::nullopt;
    const std::string tag = svg.substr(start, end - start);
    const auto w = svgLength(svgAttribute(tag, "width"));
    const auto h = svgLength(svgAttribute(tag, "height"));
    float bx = 0, by = 0, bw = 0, bh = 0;
    if (const auto box = svgAttribute(tag, "viewBox")) {
        std::string numbers = *box;
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::istringstream in(numbers);
        if (!(in >> bx >> by >> bw >> bh) || !(bw > 0) || !(bh > 0)) return std::nullopt;
        // A box of another shape than the picture is fitted inside it: left whole.
        if (w && h && std::fabs(*w * bh - *h * bw) > 1e-3f * *w * bh) return std::nullopt;
    } else if (w && h) {
        bw = *w;
        bh = *h;
    } else {
        return std::nullopt;
    }
    if (svgAttribute(tag, "preserveAspectRatio")) return std::nullopt;
    // The attributes replaced are dropped from the tag (each once, as written).
    std::string rest = tag.substr(4);
    for (const char* name : {"width", "height", "viewBox"}) {
        const auto a = findSvgAttribute(rest, name);
        if (!a) continue;
        if (a->close == std::string::npos) return std::nullopt;
        rest.erase(a->name, a->close + 1 - a->name);
    }
    const double ux = static_cast<double>(bw) / tw, uy = static_cast<double>(bh) / th;  // units per pixel
    char size[256];
    std::snprintf(size, sizeof size, " width=\"%d\" height=\"%d\" viewBox=\"%.6f %.6f %.6f %.6f\"", tw, rows,
                  static_cast<double>(bx), by + y0 * uy, tw * ux, rows * uy);
    // The band's rows of user space: shapes that lie wholly outside them are left out.
    const double top = by + y0 * uy, bottom = top + rows * uy;
    return dropShapesOutsideRows(svg.substr(0, start) + "<svg" + size + rest + svg.substr(end),
                                 static_cast<float>(top), static_cast<float>(bottom),
                                 static_cast<float>(2 * uy));
}

// A big picture is rasterised in bands of rows on several threads (a background alone takes
// tens of milliseconds on one), then put together; a picture that cannot be cut is made whole.
SurfacePtr rasteriseInBands(const std::string& svg, int tw, int th, int bands) {
    bands = std::clamp(bands, 1, th);
    std::vector<std::pair<int, int>> rows;  // first row, count
    for (int b = 0; b < bands; ++b) {
        const int y0 = th * b / bands, y1 = th * (b + 1) / bands;
        rows.emplace_back(y0, y1 - y0);
    }
    std::vector<std::string> texts;
    for (const auto& [y0, n] : rows) {
        auto text = bandOf(svg, tw, th, y0, n);
        if (!text) return rasterise(svg, tw, th);
        texts.push_back(std::move(*text));
    }
    std::vector<std::future<SurfacePtr>> others;
    for (size_t b = 1; b < texts.size(); ++b)
        others.push_back(std::async(
            std::launch::async, [&texts, &rows, tw, b] { return rasterise(texts[b], tw, rows[b].second); }));
    std::vector<SurfacePtr> parts;
    parts.push_back(rasterise(texts[0], tw, rows[0].second));
    for (auto& f : others) parts.push_back(f.get());
    SurfacePtr out = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    for (size_t b = 0; b < parts.size(); ++b) {
        const SDL_Surface* part = parts[b].get();
        if (!part || part->w != tw || part->h != rows[b].second) return rasterise(svg, tw, th);
        for (int y = 0; y < part->h; ++y)
            std::memcpy(
                static_cast<char*>(out->pixels) + static_cast<ptrdiff_t>(rows[b].first + y) * out->pitch,
                static_cast<const char*>(part->pixels) + static_cast<ptrdiff_t>(y) * part->pitch,
                static_cast<size_t>(tw) * 4);
    }
    return out;
}

// Pictures of at least this many pixels are rasterised in bands, one per thread.
constexpr int kBandedAbove = 512 * 512;
constexpr int kBands = 8;

// The drawn sizes kept between runs: a line per SVG, its content hash and the largest size it was
// drawn at (reference pixels per reference pixel of its own). A file from outside is read with
// care: bad lines are skipped, values kept within range, and only so many lines are read.
constexpr char kDrawnSizes[] = "drawn-sizes";
constexpr char kDrawnHeader[] = "tapalong drawn sizes 1";
constexpr size_t kMaxDrawnSizes = 4096;
constexpr float kMinDrawn = 1.0f / 64, kMaxDrawn = 4.0f;

std::unordered_map<uint64_t, float> readDrawnSizes(const std::filesystem::path& file) {
    std::unordered_map<uint64_t, float> out;
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line != kDrawnHeader) return out;
    while (out.size() < kMaxDrawnSizes && std::getline(in, line)) {
        unsigned long long content = 0;
        float drawn = 0;
        char extra = 0;
        if (std::sscanf(line.c_str(), "%16llx %f %c", &content, &drawn, &extra) != 2 || !(drawn > 0))
            continue;
        out[content] = std::clamp(drawn, kMinDrawn, kMaxDrawn);
    }
    return out;
}

void writeDrawnSizes(const std::filesystem::path& file, const std::unordered_map<uint64_t, float>& sizes) {
    std::ostringstream text;
    text << kDrawnHeader << '\n';
    size_t n = 0;
    for (const auto& [content, drawn] : sizes) {
        if (n++ == kMaxDrawnSizes) break;
        char line[64];
        std::snprintf(line, sizeof line, "%016llx %.5f\n", static_cast<unsigned long long>(content),
                      std::clamp(drawn, kMinDrawn, kMaxDrawn));
        text << line;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    writeFileAtomically(file, std::move(text).str(), nullptr, Durability::Cache);
}

}  // namespace

struct SpriteCache::Shared {
    std::atomic<int> decodes{0};     // any thread
    std::filesystem::path pixelDir;  // set before any picture is read; empty: no disk cache
    // The size each SVG (by content) was drawn at in earlier runs, in reference pixels per
    // reference pixel of its own: pictures made ahead are made for it. Read before any picture
    // is, and not changed after, so the workers read it freely.
    std::unordered_map<uint64_t, float> drawnBefore;
    // The rest on the main thread only.
    float density = kFirstFrameDensity;
    float fullDensity = 1.0f;  // what the screen asks for; `density` is less until the first frame
    bool shownOnce = false;
    bool onDemand = false;
    Engine* engine = nullptr;                      // null once the cache is gone
    std::unordered_map<uint64_t, float> drawnNow;  // the largest drawn this run
    // Larger pixels still being made for pictures already let go: nobody waits for them but the
    // cache at its end.
    std::vector<std::shared_future<SurfacePtr>> orphans;
    // Worker threads make the pictures; without them (`pieces` set) the main thread makes them a
    // piece at a time between frames.
    bool threads = kWorkerThreads;
    std::shared_ptr<SpriteCache::Pieces> pieces;
    // Pictures made for later wait for this (set once the window shows the first frame, or the
    // cache ends); open unless held.
    std::promise<void> laterMayRun;
    std::shared_future<void> laterGate;
    void openLaterGate() {
        if (laterGate.valid() && laterGate.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            return;
        laterMayRun.set_value();
    }

    // The scale a picture is made at before it is drawn.
    float defaultScale(uint64_t content, float density) const {
        const auto it = drawnBefore.find(content);
        if (it == drawnBefore.end()) return density;
        // Rounded up in the picture's own terms, so a drawing at the window's full size stays that.
        return std::clamp(density * std::ceil(it->second / kScaleStep) * kScaleStep, kScaleStep, kMaxScale);
    }
};

struct SpriteCache::Source {
    std::string assetPath;
    bool svg = false;
    bool plainSize = false;  // an SVG whose size is known without rasterising it
    std::string bytes;       // the SVG's text (kept to rasterise other sizes), or the picture file
    uint64_t content = 0;    // the SVG's hash
    int width = 0;           // reference size; 0 until made when the SVG gives no plain size
    int height = 0;
};

namespace {

using Source = SpriteCache::Source;

// Reads a picture's file and its size, without decoding it; a file that is no picture of ours
// (or claims too many pixels) is refused here.
std::shared_ptr<const Source> readSource(const std::string& assetPath, const std::filesystem::path& file,
                                         std::string& error) {
    auto src = std::make_shared<Source>();
    src->assetPath = assetPath;
    src->svg = file.extension() == ".svg";
    auto bytes = readWholeFile(file);
    if (!bytes) {
        error = "cannot read " + file.string();
        return nullptr;
    }
    src->bytes = std::move(*bytes);
    if (src->svg) {
        // SDL_image 2.6 leaks its parse of a document that comes out with no size (text that is no
        // SVG, a root tag cut short, a zero or negative size, an empty document with no size of its
        // own), so only a document whose root tag gives a positive size reaches it.
        if (src->bytes.find("<svg") == std::string::npos) {
            error = "not an SVG document";
            return nullptr;
        }
        if (!svgHasSize(src->bytes)) {
            error = "an SVG document without a size of its own (width and height, or a viewBox)";
            return nullptr;
        }
        src->content = fnv1a(src->bytes);
        if (const auto size = svgSize(src->bytes)) {
            src->plainSize = true;
            src->width = std::max(1, static_cast<int>(std::lround(size->first)));
            src->height = std::max(1, static_cast<int>(std::lround(size->second)));
        }
        return src;
    }
    // Sized from the header first: a file claiming a huge size is refused before decoding.
    const auto header = ImageHeader::read(src->bytes);
    if (!header) {
        error = "not a PNG, JPEG, GIF or BMP picture";
        return nullptr;
    }
    if (!header->withinLimits()) {
        error = "the picture claims " + std::to_string(header->width) + "x" + std::to_string(header->height) +
                " pixels, more than " + std::to_string(ImageHeader::kMaxSide) + " a side";
        return nullptr;
    }
    src->width = header->width;
    src->height = header->height;
    return src;
}

// The picture's pixels at a scale (output pixels per reference pixel; SVGs with a plain size
// only, the rest come at their own size): from the disk cache when there, else decoded.
// `stored`, when given, tells whether they are in the disk cache afterwards.
SurfacePtr makePixels(const Source& src, float scale, const std::filesystem::path& pixelDir,
                      std::atomic<int>& counter, std::string& error, bool* stored = nullptr) {
    SurfacePtr out;
    if (stored) *stored = false;
    if (src.svg) {
        const auto [tw, th] = src.plainSize ? rasterSize(src.width, src.height, scale) : std::pair{0, 0};
        const std::filesystem::path cached = pixelDir.empty() || !src.plainSize
                                                 ? std::filesystem::path()
                                                 : pixelFile(pixelDir, src.content, tw, th);
        if (!cached.empty())
            if (SurfacePtr s = readPixels(cached, src.content, tw, th)) {
                if (stored) *stored = true;
                return s;
            }
        ++counter;
        out = kWorkerThreads && src.plainSize && tw * th >= kBandedAbove
                  ? rasteriseInBands(src.bytes, tw, th, kBands)
                  : rasterise(src.bytes, tw, th);
        if (out && !cached.empty() && writePixels(cached, *out, src.content) && stored) *stored = true;
    } else {
        ++counter;
        SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
        out = toArgb(adoptSurface(rw ? IMG_Load_RW(rw, 1) : nullptr));
    }
    if (!out) error = std::string(IMG_GetError());
    return out;
}

// The scale to make pixels at for drawing at outW × outH output pixels.
float scaleFor(const Source& src, int outW, int outH) {
    const float s = std::max(static_cast<float>(outW) / static_cast<float>(src.width),
                             static_cast<float>(outH) / static_cast<float>(src.height));
    return std::clamp(std::ceil(s / kScaleStep) * kScaleStep, kScaleStep, kMaxScale);
}

// Pixels per piece of work on the main thread: a band of this many is rasterised in a few
// milliseconds on a tablet's core, so a frame that makes one still keeps its time.
constexpr int kPiecePixels = 96 * 1024;

// A picture's pixels at a scale made a piece at a time: a big SVG a band of rows a piece (each band
// given only the shapes that reach it), anything else whole in one piece.
class PixelsInPieces {
  public:
    PixelsInPieces(std::shared_ptr<const Source> src, float scale) : src_(std::move(src)), scale_(scale) {}

    // One piece; true once done, the pixels then in take() (null, with `error`, when they failed).
    bool step(SpriteCache::Shared& shared, std::string& error) {
        if (bands_ == 0) {
            const bool sized = src_->svg && src_->plainSize;
            if (sized) std::tie(tw_, th_) = rasterSize(src_->width, src_->height, scale_);
            if (sized && !shared.pixelDir.empty()) {
                cached_ = pixelFile(shared.pixelDir, src_->content, tw_, th_);
                if ((out_ = readPixels(cached_, src_->content, tw_, th_))) return true;
            }
            if (!sized || tw_ * th_ <= kPiecePixels) {
                out_ = makePixels(*src_, scale_, shared.pixelDir, shared.decodes, error);
                return true;
            }
            bands_ = (tw_ * th_ + kPiecePixels - 1) / kPiecePixels;
            ++shared.decodes;
            out_ = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, tw_, th_, 32, SDL_PIXELFORMAT_ARGB8888));
            if (!out_) {
                error = SDL_GetError();
                return true;
            }
            return false;
        }
        const int y0 = th_ * next_ / bands_, rows = th_ * (next_ + 1) / bands_ - y0;
        const auto text = bandOf(src_->bytes, tw_, th_, y0, rows);
        const SurfacePtr part = text ? rasterise(*text, tw_, rows) : nullptr;
        if (!part || part->w != tw_ || part->h != rows) {
            // A picture that cannot be cut is made whole, in this one piece.
            out_ = rasterise(src_->bytes, tw_, th_);
            return finish(error);
        }
        for (int y = 0; y < rows; ++y)
            std::memcpy(static_cast<char*>(out_->pixels) + static_cast<ptrdiff_t>(y0 + y) * out_->pitch,
                        static_cast<const char*>(part->pixels) + static_cast<ptrdiff_t>(y) * part->pitch,
                        static_cast<size_t>(tw_) * 4);
        return ++next_ == bands_ && finish(error);
    }
    SurfacePtr take() { return std::move(out_); }

  private:
    bool finish(std::string& error) {
        if (!out_) error = std::string(IMG_GetError());
        if (out_ && !cached_.empty()) writePixels(cached_, *out_, src_->content);
        return true;
    }

    std::shared_ptr<const Source> src_;
    float scale_;
    int tw_ = 0, th_ = 0;
    int bands_ = 0, next_ = 0;
    std::filesystem::path cached_;
    SurfacePtr out_;
};

SpriteCache::Made readPicture(const std::string& assetPath, const std::filesystem::path& file, bool ahead,
                              float density, SpriteCache::Shared& shared, bool intoMemory, bool later);

// One task of the queue below: a picture read and made, or a larger copy of one.
class PieceTask {
  public:
    virtual ~PieceTask() = default;
    // One piece; true once the task is done.
    virtual bool step(SpriteCache::Shared& shared) = 0;
    bool done = false;
};

// A picture warmed: read in one piece, then its pixels at the default scale.
class PictureInPieces final : public PieceTask {
  public:
    PictureInPieces(std::string assetPath, std::filesystem::path file, std::promise<SpriteCache::Made> result)
        : assetPath_(std::move(assetPath)), file_(std::move(file)), result_(std::move(result)) {}

    bool step(SpriteCache::Shared& shared) override {
        if (!pixels_) {
            auto src = readSource(assetPath_, file_, made_.error);
            if (!src || !src->svg || !src->plainSize) {  // no picture, or one whose size only decoding tells
                if (!src) ++shared.decodes;
                result_.set_value(
                    src ? readPicture(assetPath_, file_, true, shared.density, shared, true, false)
                        : std::move(made_));
                return true;
            }
            made_.scale = shared.defaultScale(src->content, shared.density);
            pixels_.emplace(src, made_.scale);
            made_.source = std::move(src);
            return false;
        }
        if (!pixels_->step(shared, made_.error)) return false;
        made_.pixels = pixels_->take();
        if (!made_.pixels) made_.source = nullptr;
        result_.set_value(std::move(made_));
        return true;
    }

  private:
    std::string assetPath_;
    std::filesystem::path file_;
    std::promise<SpriteCache::Made> result_;
    SpriteCache::Made made_;
    std::optional<PixelsInPieces> pixels_;
};

// Larger pixels of a picture already drawn.
class LargerInPieces final : public PieceTask {
  public:
    LargerInPieces(std::shared_ptr<const Source> src, float scale, std::promise<SurfacePtr> result)
        : pixels_(std::move(src), scale), result_(std::move(result)) {}

    bool step(SpriteCache::Shared& shared) override {
        std::string error;
        if (!pixels_.step(shared, error)) return false;
        result_.set_value(pixels_.take());
        return true;
    }

  private:
    PixelsInPieces pixels_;
    std::promise<SurfacePtr> result_;
};

}  // namespace

// The main thread's queue of pieces, and the warms waiting for them. Main thread only.
struct SpriteCache::Pieces {
    std::deque<std::shared_ptr<PieceTask>> tasks;
    std::unordered_map<std::string, std::shared_ptr<PieceTask>> byPath;  // a picture still being made
    struct Batch {
        std::promise<void> done;
        std::vector<std::shared_future<Made>> waits;
    };
    std::vector<std::shared_ptr<Batch>> batches;

    // Runs the task to its end (a picture asked for before its turn).
    void finish(PieceTask& task, Shared& shared) {
        while (!task.done) task.done = task.step(shared);
        settle();
    }
    void settle() {
        std::erase_if(byPath, [](const auto& kv) { return kv.second->done; });
        std::erase_if(batches, [](const std::shared_ptr<Batch>& b) {
            for (const auto& w : b->waits)
                if (w.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
            b->done.set_value();
            return true;
        });
    }
};

namespace {

// A cache picture's pixels: made at the size asked for, and again when a larger one is asked.
class Picture final : public PixelSource {
  public:
    // `onDisk`: no pixels yet, but those at `scale` are in the disk cache, to be read when first
    // drawn.
    Picture(std::shared_ptr<SpriteCache::Shared> shared, std::shared_ptr<const Source> src, SurfacePtr pixels,
            float scale, bool onDisk, std::shared_future<bool> stored = {})
        : shared_(std::move(shared)),
          src_(std::move(src)),
          pixels_(std::move(pixels)),
          scale_(scale),
          stored_(std::move(stored)),
          onDisk_(onDisk && !pixels_) {}

    SurfacePtr pixels(int outW, int outH) override {
        if (failed_) return nullptr;
        takeLarger();
        takeStored();
        if (onDisk_) {
            // Made ahead and kept on disk: read back at the size made, the one sure to be there.
            onDisk_ = false;
            if (reading_.valid()) {
                pixels_ = reading_.get();
                reading_ = {};
            } else {
                std::string error;
                pixels_ = makePixels(*src_, scale_, shared_->pixelDir, shared_->decodes, error);
            }
        }
        // Only an SVG with a plain size has other sizes; the rest are made once at their own.
        const bool sized = src_->svg && src_->plainSize;
        if (pixels_ && (!sized || (outW <= 0 && outH <= 0))) return pixels_;
        const float want = !sized                     ? 1.0f
                           : (outW <= 0 && outH <= 0) ? shared_->defaultScale(src_->content, shared_->density)
                                                      : scaleFor(*src_, outW, outH);
        if (sized && (outW > 0 || outH > 0) && shared_->density > 0) remember(outW, outH);
        if (sized && (outW > 0 || outH > 0) && (restScale_ <= 0 || restDensity_ != shared_->density)) {
            restScale_ = want;  // the size it is first drawn at, at this window's scale
            restDensity_ = shared_->density;
        }
        if (pixels_ && want <= scale_ * kRemakeAbove) return pixels_;
        if (pixels_ && (shared_->threads || shared_->pieces) && !shared_->onDemand) {
            // Drawn larger than made: the larger pixels are made off the main thread, and the
            // picture is drawn as it is meanwhile. One at a time: a window dragged larger asks
            // again when that one is in.
            if (!larger_.valid()) {
                // (A larger window asks at a new scale: that is its size there, made as asked.)
                const bool growing = restScale_ > 0 && want > restScale_ * kRemakeAbove;
                const float ahead =
                    growing ? std::min(kMaxScale, std::ceil(want * kGrowAhead / kScaleStep) * kScaleStep)
                            : want;
                largerScale_ = ahead;
                if (shared_->threads) {
                    larger_ = std::async(std::launch::async, [src = src_, shared = shared_, ahead] {
                                  cpu::backgroundThread();
                                  std::string error;
                                  return makePixels(*src, ahead, shared->pixelDir, shared->decodes, error);
                              }).share();
                } else {
                    std::promise<SurfacePtr> made;
                    larger_ = made.get_future().share();
                    // before the pictures made for later: this one is on the screen
                    shared_->pieces->tasks.push_front(
                        std::make_shared<LargerInPieces>(src_, ahead, std::move(made)));
                }
            }
            return pixels_;
        }
        std::string error;
        SurfacePtr made = makePixels(*src_, want, shared_->pixelDir, shared_->decodes, error);
        if (!made) {
            if (!pixels_) {
                failed_ = true;
                if (shared_->engine)
                    shared_->engine->log("Cannot decode sprite \"" + src_->assetPath + "\": " + error);
            }
            return pixels_;
        }
        pixels_ = std::move(made);
        scale_ = want;
        return pixels_;
    }

    void readAhead() override {
        takeStored();
        if (!onDisk_ || reading_.valid() || !shared_->threads || shared_->onDemand) return;
        reading_ = std::async(std::launch::async, [src = src_, shared = shared_, scale = scale_] {
            cpu::backgroundThread();
            std::string error;
            return makePixels(*src, scale, shared->pixelDir, shared->decodes, error);
        });
    }

    ~Picture() override {
        if (!shared_->threads) return;  // nothing runs elsewhere: a piece task left unheard is harmless
        if (reading_.valid()) reading_.wait();  // a read of a few milliseconds
        // The job holds the shared part: parked with it, it would keep itself alive once the
        // cache, which clears the parked ones, is gone. Then it is waited for here instead.
        if (larger_.valid() && !shared_->engine) larger_.wait();
        if (larger_.valid() && larger_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            std::erase_if(shared_->orphans, [](const auto& f) {
                return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            });
            shared_->orphans.push_back(std::move(larger_));
        }
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

  private:
    void remember(int outW, int outH) {
        const float drawn = std::max(static_cast<float>(outW) / static_cast<float>(src_->width),
                                     static_cast<float>(outH) / static_cast<float>(src_->height)) /
                            shared_->density;
        float& most = shared_->drawnNow[src_->content];
        most = std::max(most, drawn);
    }

    // Pixels a worker was still making into the disk cache when the picture was handed out: read
    // from there once they are in. Drawn before that, the picture makes its own.
    void takeStored() {
        if (!stored_.valid() || stored_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        if (stored_.get() && !pixels_) onDisk_ = true;
        stored_ = {};
    }

    void takeLarger() {
        if (!larger_.valid() || larger_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        if (SurfacePtr s = larger_.get(); s && largerScale_ > scale_) {
            pixels_ = std::move(s);
            scale_ = largerScale_;
        }
        larger_ = {};
    }

    std::shared_ptr<SpriteCache::Shared> shared_;
    std::shared_ptr<const Source> src_;
    SurfacePtr pixels_;
    float scale_ = 0;  // what pixels_ were made at
    std::shared_future<SurfacePtr> larger_;
    std::future<SurfacePtr> reading_;  // pixels kept on disk, being read for a draw soon
    std::shared_future<bool> stored_;  // pixels a worker is making into the disk cache
    float largerScale_ = 0;
    float restScale_ = 0;    // the scale first asked for at the window's present scale
    float restDensity_ = 0;  // that window scale
    bool onDisk_ = false;
    bool failed_ = false;
};

}  // namespace

SpriteCache::SpriteCache(Engine& engine)
    : engine_(engine), fonts_(engine), shared_(std::make_shared<Shared>()) {
    shared_->engine = &engine;
    shared_->laterGate = shared_->laterMayRun.get_future().share();
    shared_->laterMayRun.set_value();
    if (!shared_->threads) shared_->pieces = std::make_shared<Pieces>();
#ifndef __EMSCRIPTEN__
    // Not in the browser: what it keeps goes to IndexedDB, which is for what the child saves, not
    // for megabytes of rasterised pictures.
    if (!engine.options().cacheDir.empty()) shared_->pixelDir = engine.options().cacheDir / "pictures";
#endif
    if (!shared_->pixelDir.empty()) shared_->drawnBefore = readDrawnSizes(shared_->pixelDir / kDrawnSizes);
}

SpriteCache::~SpriteCache() {
    shared_->openLaterGate();
    // The workers write into the futures' shared state; pictures may outlive the cache.
    for (auto& job : jobs_) job.wait();
    // The pictures only the cache holds go first: their unfinished jobs join the parked ones.
    entries_.clear();
    for (auto& job : shared_->orphans) job.wait();
    shared_->orphans.clear();
    shared_->engine = nullptr;
    prunePixels(shared_->pixelDir, diskBudget_);
    // What this run drew replaces what earlier runs did; the rest is kept.
    if (shared_->pixelDir.empty() || shared_->drawnNow.empty()) return;
    auto sizes = shared_->drawnBefore;
    bool changed = false;
    for (const auto& [content, drawn] : shared_->drawnNow) {
        auto [it, added] = sizes.emplace(content, drawn);
        if (!added && std::fabs(it->second - drawn) < 1e-3f) continue;
        it->second = drawn;
        changed = true;
    }
    if (changed) writeDrawnSizes(shared_->pixelDir / kDrawnSizes, sizes);
}

SpriteCache& SpriteCache::install(Engine& engine) {
    if (SpriteCache* existing = engine.service<SpriteCache>()) return *existing;
    SpriteCache& cache = engine.addService(std::make_shared<SpriteCache>(engine));
    engine.scenes().setWarmer(&cache);
    return cache;
}

int SpriteCache::decodes() const {
    return shared_->decodes.load();
}

void SpriteCache::setSvgDensity(float density) {
    shared_->fullDensity = density;
    shared_->density = shared_->shownOnce ? density : density * kFirstFrameDensity;
}

float SpriteCache::svgDensity() const {
    return shared_->density;
}

void SpriteCache::setDiskBudget(uintmax_t bytes) {
    diskBudget_ = bytes;
}

void SpriteCache::setWorkerThreads(bool on) {
    shared_->threads = on;
    if (!on && !shared_->pieces) shared_->pieces = std::make_shared<Pieces>();
    if (on) shared_->pieces = nullptr;
}

bool SpriteCache::piecewise() const {
    return shared_->pieces != nullptr && !shared_->onDemand;
}

bool SpriteCache::work(double budgetMs) {
    if (!shared_->pieces) return false;
    Pieces& pieces = *shared_->pieces;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(budgetMs);
    bool ran = false;
    while (!pieces.tasks.empty() && (!ran || std::chrono::steady_clock::now() < until)) {
        const std::shared_ptr<PieceTask> task = pieces.tasks.front();
        if (!task->done) {
            ran = true;
            task->done = task->step(*shared_);
        }
        if (task->done) {
            pieces.tasks.pop_front();
            pieces.settle();
        }
    }
    return !pieces.tasks.empty();
}

void SpriteCache::setPixelsOnDemand(bool onDemand) {
    shared_->onDemand = onDemand;
}

bool SpriteCache::drewBefore() const {
    return !shared_->drawnBefore.empty();
}

namespace {

// Reads a picture and, ahead (or when only rasterising tells its size), makes its pixels at the
// default scale. Any thread: of the shared state it reads only what workers may.
// `later`: a picture made ahead into the disk cache is only read here (with its size); the caller
// makes it afterwards.
SpriteCache::Made readPicture(const std::string& assetPath, const std::filesystem::path& file, bool ahead,
                              float density, SpriteCache::Shared& shared, bool intoMemory = false,
                              bool later = false) {
    const std::filesystem::path& pixelDir = shared.pixelDir;
    std::atomic<int>& counter = shared.decodes;
    SpriteCache::Made made;
    auto src = readSource(assetPath, file, made.error);
    if (!src) {
        ++counter;  // tried
        return made;
    }
    const bool sized = src->svg && src->plainSize;
    const bool sizeUnknown = src->svg && !src->plainSize;
    if (ahead && sized && !pixelDir.empty() && !intoMemory) {
        // Made ahead into the disk cache only: a scene warms every picture it may show (each
        // board's, each panel's), and only those drawn are read into memory, when first drawn.
        made.scale = shared.defaultScale(src->content, density);
        const auto [tw, th] = rasterSize(src->width, src->height, made.scale);
        made.onDisk = pixelsOnDisk(pixelFile(pixelDir, src->content, tw, th), src->content, tw, th);
        if (!made.onDisk && !later) {
            made.pixels = makePixels(*src, made.scale, pixelDir, counter, made.error, &made.onDisk);
            if (!made.pixels) return made;
            if (made.onDisk) made.pixels = nullptr;  // stored: read back when drawn
        }
        made.source = std::move(src);
        return made;
    }
    if (ahead || sizeUnknown) {
        made.scale = sized ? shared.defaultScale(src->content, density) : 1.0f;
        made.pixels = makePixels(*src, made.scale, pixelDir, counter, made.error);
        if (!made.pixels) return made;
        if (sizeUnknown) {  // its own size, which only the rasteriser knew
            auto own = std::make_shared<Source>(*src);
            own->width = made.pixels->w;
            own->height = made.pixels->h;
            src = std::move(own);
        }
    }
    made.source = std::move(src);
    return made;
}

}  // namespace

SpriteRef SpriteCache::finish(const std::string& assetPath, Entry& entry, Made made) {
    entry.pending = {};
    if (!made.source) {
        engine_.warn("Cannot decode sprite \"" + assetPath + "\": " + made.error);
        return nullptr;
    }
    const std::string name = std::filesystem::path(assetPath).filename().string();
    const int w = made.source->width, h = made.source->height;
    const uint64_t content = made.source->content;
    auto picture = std::make_shared<Picture>(shared_, std::move(made.source), std::move(made.pixels),
                                             made.scale, made.onDisk, std::move(made.stored));
    entry.sprite = std::make_shared<const Sprite>(Sprite{name, nullptr, w, h, std::move(picture), content});
    return entry.sprite;
}

SpriteRef SpriteCache::get(const std::string& assetPath) {
    if (auto it = entries_.find(assetPath); it != entries_.end()) {
        Entry& e = it->second;
        if (e.pending.valid() && shared_->pieces &&
            e.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            if (const auto task = shared_->pieces->byPath.find(assetPath);
                task != shared_->pieces->byPath.end())
                shared_->pieces->finish(*task->second, *shared_);  // asked for before its turn: now
        if (e.pending.valid()) return finish(assetPath, e, e.pending.get());
        return e.sprite;
    }
    releaseUnused();
    Entry& e = entries_[assetPath];
    const auto file = engine_.assets().find(assetPath, {".svg", ".png"});
    if (!file) {
        engine_.warn("Sprite \"" + assetPath + "\" is missing");
        return nullptr;
    }
    return finish(assetPath, e,
                  readPicture(assetPath, *file, !shared_->onDemand, shared_->density, *shared_));
}

void SpriteCache::releaseUnused() {
    // Pictures only the cache still holds belong to a scene that is gone: a new scene asking
    // for its first picture lets them go (the disk cache makes a return cheap).
    std::erase_if(entries_, [](const auto& kv) {
        const Entry& e = kv.second;
        return !e.pending.valid() && e.sprite && e.sprite.use_count() == 1;
    });
    std::erase_if(glyphs_, [](const auto& kv) { return kv.second && kv.second.use_count() == 1; });
}

void SpriteCache::sceneChanged() {
    releaseUnused();
    if (releaseListener_) releaseListener_();
}

SpriteRef SpriteCache::glyph(const std::string& text, SDL_Color color, int pixelHeight) {
    const std::string key = text + '\x1f' + std::to_string(color.r) + ',' + std::to_string(color.g) + ',' +
                            std::to_string(color.b) + ',' + std::to_string(color.a) + '@' +
                            std::to_string(pixelHeight);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    SpriteRef& slot = glyphs_[key];
    TTF_Font* font = text.empty() ? nullptr : fonts_.font(pixelHeight);
    if (!font) return slot;
    SurfacePtr surface = adoptSurface(TTF_RenderUTF8_Blended(font, text.c_str(), color));
    if (surface) slot = std::make_shared<const Sprite>(Sprite{text, surface, surface->w, surface->h});
    return slot;
}

std::vector<std::string> SpriteCache::expand(const std::vector<std::string>& assetPaths) const {
    std::vector<std::string> out;
    for (const std::string& p : assetPaths) {
        if (engine_.assets().contains(p)) {
            out.push_back(p);
        } else {
            auto below = engine_.assets().list(p);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    return out;
}

void SpriteCache::showFirst(const std::vector<std::string>& assetPaths) {
    for (std::string& path : expand(assetPaths)) shownFirst_.insert(std::move(path));
}

void SpriteCache::startShownFirst() {
    auto first = shownFirst_;
    warmInto({first.begin(), first.end()}, true);
    // The scene's own warm skips them, and still hands its other pictures out for later.
    shownFirst_ = std::move(first);
}

void SpriteCache::holdLaterUntilShown() {
    if (shared_->onDemand) return;
    shared_->laterMayRun = {};
    shared_->laterGate = shared_->laterMayRun.get_future().share();
}

void SpriteCache::shown() {
    shared_->openLaterGate();
}

void SpriteCache::firstSceneShown() {
    if (shared_->shownOnce) return;
    shared_->shownOnce = true;
    shared_->density = shared_->fullDensity;
}

std::shared_future<void> SpriteCache::warm(const std::vector<std::string>& assetPaths) {
    return warmInto(assetPaths, false);
}

std::shared_future<void> SpriteCache::warmAhead(const std::vector<std::string>& assetPaths) {
    return warmInto(assetPaths, true);
}

std::shared_future<void> SpriteCache::warmInto(const std::vector<std::string>& assetPaths, bool intoMemory) {
    auto ready = [] {
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    };
    // On demand there is nothing to make ahead: get() reads no more than the size.
    if (shared_->onDemand) return ready();
    struct Job {
        std::string assetPath;
        std::filesystem::path file;
        std::promise<Made> result;
        uintmax_t bytes = 0;
        bool intoMemory = false;
        bool later = false;  // made into the disk cache after every picture was handed out
        std::promise<bool> stored;
        std::shared_future<Made> handedOut;    // the result, once its turn has read it
        std::shared_ptr<const Source> source;  // what `later` makes, at `scale` (set before handedOut)
        float scale = 0;
    };
    // A scene with pictures shown at once (the first, while the window opens) waits for those
    // alone: its others are read for their sizes and handed out, and made into the disk cache
    // after. Its builder then does not wait for a parent panel's pictures nobody sees yet.
    const bool others = !shownFirst_.empty();
    auto work = std::make_shared<std::vector<Job>>();
    std::vector<std::shared_future<Made>> making;  // pieces: pictures an earlier warm is still making
    for (const std::string& path : expand(assetPaths)) {
        if (const auto it = entries_.find(path); it != entries_.end()) {
            if (shared_->pieces && it->second.pending.valid() &&
                it->second.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                making.push_back(it->second.pending);
            continue;
        }
        auto file = engine_.assets().find(path, {".svg", ".png"});
        if (!file) continue;  // not a picture (a sound in the same preload list, say)
        std::error_code unknown;
        const uintmax_t bytes = std::filesystem::file_size(*file, unknown);
        Job job;
        job.assetPath = path;
        job.file = *file;
        job.bytes = unknown ? 0 : bytes;
        job.intoMemory = intoMemory || shownFirst_.count(path) != 0;
        job.later = others && !job.intoMemory;
        job.handedOut = job.result.get_future().share();
        entries_[path].pending = job.handedOut;
        work->push_back(std::move(job));
    }
    shownFirst_.clear();
    if (work->empty() && making.empty()) return ready();
    // Those shown first, then the biggest files first (a scene's background, which takes longest):
    // the last picture done is then a small one, and the whole list is ready sooner.
    std::stable_sort(work->begin(), work->end(), [](const Job& a, const Job& b) {
        return a.intoMemory != b.intoMemory ? a.intoMemory : a.bytes > b.bytes;
    });
    if (shared_->pieces) {
        // Made a piece at a time between frames (work()); the scene swaps once they are all in.
        Pieces& pieces = *shared_->pieces;
        auto batch = std::make_shared<Pieces::Batch>();
        batch->waits = std::move(making);
        for (Job& j : *work) {
            batch->waits.push_back(j.handedOut);
            auto task = std::make_shared<PictureInPieces>(j.assetPath, j.file, std::move(j.result));
            pieces.byPath[j.assetPath] = task;
            pieces.tasks.push_back(std::move(task));
        }
        std::shared_future<void> all = batch->done.get_future().share();
        pieces.batches.push_back(std::move(batch));
        return all;
    }
#ifdef __EMSCRIPTEN__
    return ready();  // no worker threads in the browser: always made in pieces above
#else
    const float density = shared_->density;
    std::erase_if(jobs_, [](const auto& j) {
        return j.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // A few workers take the pictures in turn; the last one to finish says all are ready.
    struct Turns {
        std::atomic<size_t> next{0};
        std::atomic<size_t> running{0};
        std::promise<void> done;
    };
    auto turns = std::make_shared<Turns>();
    std::shared_future<void> all = turns->done.get_future().share();
    const size_t workers =
        std::min<size_t>(work->size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4));
    turns->running = workers;
    // Turns 0..n-1 hand each picture out (made, or for `later` ones read); turns n..2n-1 make the
    // `later` ones.
    const auto take = [work, density](size_t turn, Shared& shared) {
        const size_t n = work->size();
        if (turn >= n) {
            Job& j = (*work)[turn - n];
            // Its first turn may still be running on another worker.
            j.handedOut.wait();
            shared.laterGate.wait();
            if (!j.source) return;
            bool stored = false;
            std::string error;
            makePixels(*j.source, j.scale, shared.pixelDir, shared.decodes, error, &stored);
            j.stored.set_value(stored);
            return;
        }
        Job& j = (*work)[turn];
        Made made = readPicture(j.assetPath, j.file, true, density, shared, j.intoMemory, j.later);
        if (j.later && made.source && !made.pixels && !made.onDisk) {
            j.source = made.source;
            j.scale = made.scale;
            made.stored = j.stored.get_future().share();
        }
        j.result.set_value(std::move(made));
    };
    for (size_t w = 0; w < workers; ++w) {
        jobs_.push_back(std::async(std::launch::async, [work, turns, take, shared = shared_] {
                            cpu::backgroundThread();
                            for (size_t i = turns->next++; i < 2 * work->size(); i = turns->next++)
                                take(i, *shared);
                            if (--turns->running == 0) turns->done.set_value();
                        }).share());
    }
    return all;
#endif
}

}  // namespace tl
