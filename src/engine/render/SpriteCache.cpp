#include "engine/render/SpriteCache.h"

#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/render/ImageHeader.h"

namespace tl {

namespace {

constexpr int kMaxSurfaceSide = 2048;

// The value of an attribute of the root <svg> tag, if present.
std::optional<std::string> svgAttribute(const std::string& tag, const std::string& name) {
    for (size_t pos = tag.find(name); pos != std::string::npos; pos = tag.find(name, pos + 1)) {
        if (pos == 0 || !std::isspace(static_cast<unsigned char>(tag[pos - 1]))) continue;  // stroke-width
        size_t p = pos + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        const size_t close = tag.find(tag[p], p + 1);
        if (close == std::string::npos) return std::nullopt;
        return tag.substr(p + 1, close - p - 1);
    }
    return std::nullopt;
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

bool readFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = std::move(s).str();
    return true;
}

// The pixel size an SVG is rasterised at: its own size times the density, within the limit;
// 0×0 (its own size) when the document gives no plain size.
std::pair<int, int> rasterSize(const std::optional<std::pair<float, float>>& size, float density) {
    if (!size) return {0, 0};
    const float scale = std::min({density, kMaxSurfaceSide / size->first, kMaxSurfaceSide / size->second});
    return {std::max(1, static_cast<int>(std::lround(size->first * scale))),
            std::max(1, static_cast<int>(std::lround(size->second * scale)))};
}

SurfacePtr rasteriseSvg(const std::string& text, const std::optional<std::pair<float, float>>& size, int tw,
                        int th, int& width, int& height) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SurfacePtr surface = adoptSurface(rw ? IMG_LoadSizedSVG_RW(rw, tw, th) : nullptr);
    if (rw) SDL_RWclose(rw);
    if (!surface) return nullptr;
    width = size ? static_cast<int>(std::lround(size->first)) : surface->w;
    height = size ? static_cast<int>(std::lround(size->second)) : surface->h;
    return surface;
}

// Rasterised pictures are kept on disk, keyed by the SVG's bytes and the pixel size asked for,
// so later starts skip the rasteriser. A file that does not read back exactly is ignored.
constexpr char kPixelMagic[8] = {'T', 'L', 'P', 'X', '0', '0', '0', '1'};

uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

struct PixelHeader {
    char magic[8];
    int32_t surfaceW, surfaceH, width, height;
};

std::filesystem::path pixelFile(const std::filesystem::path& dir, const std::string& text, int tw, int th) {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.px", static_cast<unsigned long long>(fnv1a(text)), tw,
                  th);
    return dir / name;
}

SurfacePtr readPixels(const std::filesystem::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    PixelHeader h{};
    if (!in || !in.read(reinterpret_cast<char*>(&h), sizeof h)) return nullptr;
    if (std::memcmp(h.magic, kPixelMagic, sizeof kPixelMagic) != 0 || h.surfaceW <= 0 || h.surfaceH <= 0 ||
        h.surfaceW > kMaxSurfaceSide || h.surfaceH > kMaxSurfaceSide || h.width <= 0 || h.height <= 0)
        return nullptr;
    SurfacePtr s =
        adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, h.surfaceW, h.surfaceH, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    const auto rowBytes = static_cast<std::streamsize>(h.surfaceW) * 4;
    if (s->pitch == rowBytes) {  // the usual case: one read for the whole picture
        if (!in.read(static_cast<char*>(s->pixels), rowBytes * h.surfaceH)) return nullptr;
    } else {
        for (int y = 0; y < h.surfaceH; ++y)
            if (!in.read(static_cast<char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch, rowBytes))
                return nullptr;
    }
    if (in.peek() != std::char_traits<char>::eof()) return nullptr;
    width = h.width;
    height = h.height;
    return s;
}

void writePixels(const std::filesystem::path& file, const SDL_Surface& s, int width, int height) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // A unique temporary name, renamed into place: readers never see a partial file.
    std::string tmp = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return;
    ::close(fd);
    bool ok = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        PixelHeader h{};
        std::memcpy(h.magic, kPixelMagic, sizeof kPixelMagic);
        h.surfaceW = s.w;
        h.surfaceH = s.h;
        h.width = width;
        h.height = height;
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        for (int y = 0; y < s.h; ++y)
            out.write(static_cast<const char*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch,
                      static_cast<std::streamsize>(s.w) * 4);
        out.close();
        ok = static_cast<bool>(out);
    }
    if (ok) std::filesystem::rename(tmp, file, ec);
    if (!ok || ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

SpriteCache::SpriteCache(Engine& engine) : engine_(engine), fonts_(engine) {
#ifndef __EMSCRIPTEN__
    // Not in the browser: its data directory is copied to IndexedDB whole, which is for what the
    // child saves, not for megabytes of rasterised pictures.
    if (!engine.options().dataDir.empty()) pixelDir_ = engine.options().dataDir / "cache" / "pictures";
#endif
}

SpriteCache::~SpriteCache() {
    // The workers write into the futures' shared state and count into decodes_.
    for (auto& job : jobs_) job.wait();
}

SpriteCache& SpriteCache::install(Engine& engine) {
    if (SpriteCache* existing = engine.service<SpriteCache>()) return *existing;
    SpriteCache& cache = engine.addService(std::make_shared<SpriteCache>(engine));
    engine.scenes().setWarmer(&cache);
    return cache;
}

SpriteCache::Decoded SpriteCache::decode(const std::filesystem::path& file, float svgDensity,
                                         const std::filesystem::path& pixelDir, std::atomic<int>& counter) {
    ++counter;
    Decoded out;
    SurfacePtr raw;
    if (file.extension() == ".svg") {
        std::string text;
        if (!readFile(file, text)) {
            out.error = "cannot read " + file.string();
            return out;
        }
        // SDL_image 2.6 leaks its parse of a document with no size, so text that is no SVG at all
        // never reaches it.
        if (text.find("<svg") == std::string::npos) {
            out.error = "not an SVG document";
            return out;
        }
        const auto size = svgSize(text);
        const auto [tw, th] = rasterSize(size, svgDensity);
        const std::filesystem::path cached =
            pixelDir.empty() || !size ? std::filesystem::path() : pixelFile(pixelDir, text, tw, th);
        if (!cached.empty()) {
            out.surface = readPixels(cached, out.width, out.height);
            if (out.surface) {
                --counter;  // nothing was decoded
                return out;
            }
        }
        raw = rasteriseSvg(text, size, tw, th, out.width, out.height);
        if (raw) out.surface = adoptSurface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (out.surface && !cached.empty()) writePixels(cached, *out.surface, out.width, out.height);
        if (!out.surface) out.error = std::string(IMG_GetError());
        return out;
    } else {
        std::string bytes;
        if (!readFile(file, bytes)) {
            out.error = "cannot read " + file.string();
            return out;
        }
        // Sized from the header first: a file claiming a huge size is refused before decoding.
        const auto header = ImageHeader::read(bytes);
        if (!header) {
            out.error = "not a PNG, JPEG, GIF or BMP picture";
            return out;
        }
        if (!header->withinLimits()) {
            out.error = "the picture claims " + std::to_string(header->width) + "x" +
                        std::to_string(header->height) + " pixels, more than " +
                        std::to_string(ImageHeader::kMaxSide) + " a side";
            return out;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        raw = adoptSurface(rw ? IMG_Load_RW(rw, 1) : nullptr);
        if (raw) {
            out.width = raw->w;
            out.height = raw->h;
        }
    }
    if (raw) out.surface = adoptSurface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!out.surface) out.error = std::string(IMG_GetError());
    return out;
}

SpriteRef SpriteCache::finish(const std::string& assetPath, Entry& entry, Decoded decoded) {
    entry.pending = {};
    if (!decoded.surface) {
        engine_.log("Cannot decode sprite \"" + assetPath + "\": " + decoded.error);
        return nullptr;
    }
    const std::string name = std::filesystem::path(assetPath).filename().string();
    entry.sprite =
        std::make_shared<const Sprite>(Sprite{name, decoded.surface, decoded.width, decoded.height});
    return entry.sprite;
}

SpriteRef SpriteCache::get(const std::string& assetPath) {
    if (auto it = entries_.find(assetPath); it != entries_.end()) {
        Entry& e = it->second;
        if (e.pending.valid()) return finish(assetPath, e, e.pending.get());
        return e.sprite;
    }
    releaseUnused();
    Entry& e = entries_[assetPath];
    const auto file = engine_.assets().find(assetPath, {".svg", ".png"});
    if (!file) {
        engine_.log("Sprite \"" + assetPath + "\" is missing");
        return nullptr;
    }
    return finish(assetPath, e, decode(*file, svgDensity_, pixelDir_, decodes_));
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

std::shared_future<void> SpriteCache::warm(const std::vector<std::string>& assetPaths) {
    struct Job {
        std::filesystem::path file;
        std::promise<Decoded> result;
    };
    auto work = std::make_shared<std::vector<Job>>();
    for (const std::string& path : expand(assetPaths)) {
        if (entries_.count(path)) continue;
        auto file = engine_.assets().find(path, {".svg", ".png"});
        if (!file) continue;  // not a picture (a sound in the same preload list, say)
        Job job{*file, {}};
        entries_[path].pending = job.result.get_future().share();
        work->push_back(std::move(job));
    }
    auto ready = [] {
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    };
    if (work->empty()) return ready();
#ifdef __EMSCRIPTEN__
    // The browser build has one thread: decode now. The scene still swaps on a later frame.
    for (Job& j : *work) j.result.set_value(decode(j.file, svgDensity_, pixelDir_, decodes_));
    return ready();
#else
    std::erase_if(jobs_, [](const auto& j) {
        return j.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // A few workers take the pictures in turn; the last one to finish says all are ready.
    struct Shared {
        std::atomic<size_t> next{0};
        std::atomic<size_t> running{0};
        std::promise<void> done;
    };
    auto shared = std::make_shared<Shared>();
    std::shared_future<void> all = shared->done.get_future().share();
    const size_t workers =
        std::min<size_t>(work->size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4));
    shared->running = workers;
    for (size_t w = 0; w < workers; ++w) {
        jobs_.push_back(std::async(std::launch::async, [work, shared, density = svgDensity_, dir = pixelDir_,
                                                        counter = &decodes_] {
                            for (size_t i = shared->next++; i < work->size(); i = shared->next++) {
                                Job& j = (*work)[i];
                                j.result.set_value(decode(j.file, density, dir, *counter));
                            }
                            if (--shared->running == 0) shared->done.set_value();
                        }).share());
    }
    return all;
#endif
}

}  // namespace tl
