// Many still pictures drawn as one layer, painted once and copied whole each frame.

#include "engine/render/SpriteLayer.h"

#include <SDL2/SDL_render.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "engine/base/Files.h"
#include "engine/core/Engine.h"
#include "engine/core/WorkerThread.h"
#include "engine/render/Camera.h"
#include "engine/render/LayerPixels.h"
#include "engine/render/RenderPlatform.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

namespace {

// The hidden-picture test works on cells of the reference screen.
constexpr int kCell = 8;
constexpr int kCellsAcross = (kRefWidth + kCell - 1) / kCell;
constexpr int kCellsDown = (kRefHeight + kCell - 1) / kCell;
// Reference pixels kept clear of an opaque part's edge, and added around a picture's reach: more
// than the snapping to output pixels and the filtering at an edge can move.
constexpr float kMargin = 3.0f;

// Pixels of a picture per block of the coverage masks.
constexpr int kBlock = 4;

}  // namespace

SpriteLayer::SpriteLayer(const SpriteLayer& other)
    : ComponentOf<SpriteLayer>(other), Drawable(other), order(other.order), pictures_(other.pictures_) {}

void SpriteLayer::add(SpriteRef sprite, const WorldRect& rect) {
    pictures_.push_back({std::move(sprite), rect});
    dirty_ = true;
}

std::optional<WorldRect> SpriteLayer::worldRect() const {
    return WorldRect{-kHalfWidth, -kHalfHeight, kHalfWidth, kHalfHeight};
}

const SpriteLayer::Coverage& SpriteLayer::coverageOf(RenderContext& ctx, const SpriteRef& sprite, float w,
                                                     float h) {
    // The pixels the picture is drawn with at this size.
    ctx.texture(sprite, w, h);
    const SurfacePtr pixels = sprite->pixels();
    auto it = coverage_.find(sprite.get());
    if (it != coverage_.end() && it->second.pixels == pixels) return it->second;
    Coverage c;
    c.pixels = pixels;
    SDL_Surface* s = pixels.get();
    if (s && s->w > 0 && s->h > 0 && s->format->Amask && (!SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0)) {
        c.width = s->w;
        c.height = s->h;
        c.blocksAcross = (s->w + kBlock - 1) / kBlock;
        c.blocksDown = (s->h + kBlock - 1) / kBlock;
        const size_t n = static_cast<size_t>(c.blocksAcross) * static_cast<size_t>(c.blocksDown);
        c.touched.assign(n, 0);
        c.solid.assign(n, 1);
        const int bpp = s->format->BytesPerPixel;
        const Uint32 amask = s->format->Amask;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                Uint32 px = 0;
                SDL_memcpy(&px, row + static_cast<ptrdiff_t>(x) * bpp, static_cast<size_t>(std::min(bpp, 4)));
                const size_t b = static_cast<size_t>(y / kBlock) * static_cast<size_t>(c.blocksAcross) +
                                 static_cast<size_t>(x / kBlock);
                c.touched[b] |= (px & amask) != 0;
                c.solid[b] &= (px & amask) == amask;
            }
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    }
    return coverage_.insert_or_assign(sprite.get(), std::move(c)).first->second;
}

bool SpriteLayer::findVisible(RenderContext& ctx, size_t most) {
    // From the newest down: a picture whose every cell that it reaches is already under opaque
    // pixels of newer ones would be painted over completely, so it is left out.
    std::vector<uint8_t>& covered = covered_;
    std::vector<size_t>& keep = visible_;
    if (covered.empty()) covered.assign(static_cast<size_t>(kCellsAcross) * kCellsDown, 0);
    for (size_t done = 0; cullNext_ > 0 && done < most; ++done) {
        const size_t k = --cullNext_;
        const Picture& p = pictures_[k];
        if (!p.sprite) continue;
        const SDL_FRect d = RenderContext::toScreen(p.rect);
        if (d.w <= 0 || d.h <= 0) continue;
        const Coverage& c = coverageOf(ctx, p.sprite, d.w, d.h);
        if (c.blocksAcross == 0) {
            keep.push_back(k);  // nothing known of its pixels: painted
            continue;
        }
        // Screen (reference pixels) to the picture's blocks, the margin added around.
        const float bx = static_cast<float>(c.width) / d.w / kBlock;
        const float by = static_cast<float>(c.height) / d.h / kBlock;
        const auto blocks = [&](float from, float to, float origin, float scale, int count) {
            const int a = std::max(0, static_cast<int>(std::floor((from - origin) * scale)));
            const int b = std::min(count - 1, static_cast<int>(std::floor((to - origin) * scale)));
            return std::pair{a, b};
        };
        const auto any = [&](const std::vector<uint8_t>& mask, float x0, float y0, float x1, float y1,
                             bool all) {
            const auto [ax, bx1] = blocks(x0, x1, d.x, bx, c.blocksAcross);
            const auto [ay, by1] = blocks(y0, y1, d.y, by, c.blocksDown);
            if (ax > bx1 || ay > by1) return false;
            for (int y = ay; y <= by1; ++y)
                for (int x = ax; x <= bx1; ++x) {
                    const bool on = mask[static_cast<size_t>(y) * static_cast<size_t>(c.blocksAcross) +
                                         static_cast<size_t>(x)] != 0;
                    if (all && !on) return false;
                    if (!all && on) return true;
                }
            return all;
        };
        const int x0 = std::max(0, static_cast<int>(std::floor((d.x - kMargin) / kCell)));
        const int x1 =
            std::min(kCellsAcross - 1, static_cast<int>(std::floor((d.x + d.w + kMargin) / kCell)));
        const int y0 = std::max(0, static_cast<int>(std::floor((d.y - kMargin) / kCell)));
        const int y1 = std::min(kCellsDown - 1, static_cast<int>(std::floor((d.y + d.h + kMargin) / kCell)));
        bool shows = false;
        for (int y = y0; y <= y1 && !shows; ++y)
            for (int x = x0; x <= x1 && !shows; ++x) {
                if (covered[static_cast<size_t>(y) * kCellsAcross + static_cast<size_t>(x)]) continue;
                const float cx = static_cast<float>(x * kCell), cy = static_cast<float>(y * kCell);
                shows = any(c.touched, cx - kMargin, cy - kMargin, cx + kCell + kMargin, cy + kCell + kMargin,
                            false);
            }
        if (!shows) continue;
        keep.push_back(k);
        // The cells it covers with opaque pixels, with the margin inside them.
        const float inside = kMargin;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint8_t& cell = covered[static_cast<size_t>(y) * kCellsAcross + static_cast<size_t>(x)];
                if (cell) continue;
                const float cx = static_cast<float>(x * kCell), cy = static_cast<float>(y * kCell);
                if (cx - inside < d.x || cy - inside < d.y || cx + kCell + inside > d.x + d.w ||
                    cy + kCell + inside > d.y + d.h)
                    continue;
                cell = any(c.solid, cx - inside, cy - inside, cx + kCell + inside, cy + kCell + inside, true);
            }
    }
    if (cullNext_ > 0) return false;
    std::reverse(keep.begin(), keep.end());
    covered_ = {};
    return true;
}

namespace {

// A fast 64-bit hash, a word at a time.
struct Hash {
    uint64_t h = 0x9e3779b97f4a7c15ULL;
    void add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; n -= 8, p += 8) {
            uint64_t w = 0;
            std::memcpy(&w, p, 8);
            word(w);
        }
        uint64_t tail = n;
        for (size_t i = 0; i < n; ++i) tail = (tail << 8) | p[i];
        word(tail);
    }
    void word(uint64_t w) {
        h ^= w + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    }
    template <class T>
    void value(const T& v) {
        add(&v, sizeof v);
    }
};

// The kept painting: this header, then the pixels (ARGB8888) row after row.
struct KeptHeader {
    char magic[4] = {'T', 'L', 'S', 'L'};
    uint32_t version = 1;
    uint32_t width = 0, height = 0;
    uint64_t key = 0;
};

}  // namespace

void SpriteLayer::addForNextTime(SpriteRef sprite, const WorldRect& rect) {
    nextTime_.push_back({std::move(sprite), rect});
    keptNextTime_ = false;
}

uint64_t SpriteLayer::keyOf(RenderContext& ctx, const std::vector<Picture>& pictures) const {
    Hash key;
    const auto [w, h] = ctx.outputPixels();
    key.value(w);
    key.value(h);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(ctx.sdl(), &info) == 0 && info.name) key.add(info.name, std::strlen(info.name));
    // Each picture by what its pixels are made from (they may be made at more than one size: the
    // painting is made again when sharper ones arrive), then its place.
    for (const Picture& p : pictures) {
        if (p.sprite) {
            key.word(p.sprite->content);
            key.add(p.sprite->name.data(), p.sprite->name.size());
        }
        key.value(p.rect);
    }
    return key.h;
}

bool SpriteLayer::keeps() const {
    // The browser copies the data directory whole into its storage: that is for what the child
    // saves, not for megabytes of pixels made again at the next visit.
    return keepsPictureFiles() && !cacheFile.empty();
}

bool SpriteLayer::loadKept(RenderContext& ctx, uint64_t key) {
    if (!keeps()) return false;
    const std::optional<std::string> bytes = readWholeFile(cacheFile);
    const auto [w, h] = ctx.outputPixels();
    const KeptHeader want{.width = static_cast<uint32_t>(w), .height = static_cast<uint32_t>(h), .key = key};
    if (!bytes || bytes->size() != sizeof(KeptHeader) + static_cast<size_t>(w) * static_cast<size_t>(h) * 4 ||
        std::memcmp(bytes->data(), &want, sizeof want) != 0)
        return false;
    return ctx.upload(baked_, bytes->data() + sizeof(KeptHeader), w * 4, SDL_BLENDMODE_BLEND);
}

void SpriteLayer::keep(SurfacePtr pixels, uint64_t key) {
    if (!keeps() || !pixels || pixels->pitch != pixels->w * 4) return;
    keptKey_ = key;
    WorkerThread::install(engine()).post(
        [](std::filesystem::path file, SurfacePtr pixels, uint64_t key) {
            // A few megabytes into the page cache, made again if lost: no wait for the disk.
            const KeptHeader header{.width = static_cast<uint32_t>(pixels->w),
                                    .height = static_cast<uint32_t>(pixels->h),
                                    .key = key};
            const std::string_view pieces[] = {
                {reinterpret_cast<const char*>(&header), sizeof header},
                {static_cast<const char*>(pixels->pixels), static_cast<size_t>(pixels->pitch) * pixels->h}};
            writeFileAtomically(file, pieces, nullptr, Durability::Cache);
        },
        cacheFile, std::move(pixels), key);
}

bool SpriteLayer::stale(RenderContext& ctx) const {
    return dirty_ || (!baked_ && !pictures_.empty()) || generation_ != ctx.bakedGeneration() ||
           bakedSize_ != ctx.outputPixels();
}

bool SpriteLayer::sharperPixels() const {
    for (const auto& [sprite, pixels] : used_)
        if (sprite->pixels() != pixels) return true;
    return false;
}

void SpriteLayer::start(RenderContext& ctx, bool mayUseKept) {
    dirty_ = false;
    generation_ = ctx.bakedGeneration();
    bakedSize_ = ctx.outputPixels();
    const uint64_t key = keyOf(ctx, pictures_);
    used_.clear();
    painted_ = 0;
    key_ = key;
    // Whatever is laid over the kept painting for the next time is laid again over this one.
    nextKept_ = 0;
    keptNextTime_ = nextTime_.empty();
    if (pictures_.empty()) {
        // Nothing to paint or keep (a new book): nothing is drawn.
        baked_.reset();
        fromCache_ = false;
        state_ = State::Done;
        return;
    }
    fromCache_ = mayUseKept && loadKept(ctx, key);
    if (fromCache_) {
        keptKey_ = key;
        state_ = State::Done;
        return;
    }
    visible_.clear();
    covered_.clear();
    cullNext_ = pictures_.size();
    next_ = 0;
    state_ = State::Painting;
}

namespace {

constexpr SDL_Color kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

// The output pixels (of a screen `w` × `h`) that pictures at these places reach, with a margin for
// the filtering at their edges; empty when they lie off the screen.
SDL_Rect outputReach(const std::vector<WorldRect>& rects, int w, int h) {
    const float sx = static_cast<float>(w) / kRefWidth, sy = static_cast<float>(h) / kRefHeight;
    float left = static_cast<float>(kRefWidth), top = static_cast<float>(kRefHeight), right = 0, bottom = 0;
    for (const WorldRect& r : rects) {
        const SDL_FRect d = RenderContext::toScreen(r);
        left = std::min(left, d.x - kMargin);
        top = std::min(top, d.y - kMargin);
        right = std::max(right, d.x + d.w + kMargin);
        bottom = std::max(bottom, d.y + d.h + kMargin);
    }
    SDL_Rect area{std::max(0, static_cast<int>(std::floor(left * sx))),
                  std::max(0, static_cast<int>(std::floor(top * sy))), 0, 0};
    area.w = std::max(0, std::min(w, static_cast<int>(std::ceil(right * sx))) - area.x);
    area.h = std::max(0, std::min(h, static_cast<int>(std::ceil(bottom * sy))) - area.y);
    return area;
}

}  // namespace

void SpriteLayer::paintSome(RenderContext& ctx) {
    // First which pictures show, a slice a frame in a window; then the painting.
    if (cullNext_ > 0 || !covered_.empty()) {
        if (!findVisible(ctx,
                         ctx.spreadsWork() ? std::max<size_t>(1, picturesPerFrame) * 10 : pictures_.size()))
            return;
        if (ctx.spreadsWork()) return;
    }
    const size_t most = ctx.spreadsWork() ? std::max<size_t>(1, picturesPerFrame) : visible_.size();
    const size_t from = next_, to = std::min(visible_.size(), next_ + most);
    const auto pictures = [&] {
        for (size_t i = from; i < to; ++i) {
            const Picture& p = pictures_[visible_[i]];
            ctx.drawSprite(p.sprite, p.rect, {255, 255, 255, 255});
        }
    };
    const bool ok = ctx.bake(overBlack_, pictures, from == 0, false, kBlack) &&
                    ctx.bake(overWhite_, pictures, from == 0, false, kWhite);
    if (!ok) {
        dirty_ = true;
        state_ = State::Stale;
        return;
    }
    next_ = to;
    painted_ = to;
    if (next_ < visible_.size()) return;
    // Only what the pictures reach is read back and separated (a small book covers little of the
    // screen); the rest of the layer is clear.
    std::vector<WorldRect> reached;
    reached.reserve(visible_.size());
    for (const size_t k : visible_) reached.push_back(pictures_[k].rect);
    visible_ = {};
    const auto [w, h] = ctx.outputPixels();
    const SDL_Rect area = outputReach(reached, w, h);
    SurfacePtr layer = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (layer && area.w > 0 && area.h > 0) {
        const SurfacePtr part =
            separate(ctx.readBack(overBlack_.get(), &area), ctx.readBack(overWhite_.get(), &area));
        if (!part) layer = nullptr;
        for (int y = 0; part && y < part->h; ++y)  // copied as they are: the layer's pixels are clear
            std::memcpy(static_cast<Uint8*>(layer->pixels) +
                            static_cast<ptrdiff_t>(area.y + y) * layer->pitch +
                            static_cast<ptrdiff_t>(area.x) * 4,
                        static_cast<const Uint8*>(part->pixels) + static_cast<ptrdiff_t>(y) * part->pitch,
                        static_cast<size_t>(part->w) * 4);
    }
    overBlack_.reset();
    overWhite_.reset();
    if (!layer || !ctx.upload(baked_, layer->pixels, layer->pitch, SDL_BLENDMODE_BLEND)) {
        dirty_ = true;
        state_ = State::Stale;
        return;
    }
    state_ = State::Done;
    // The pixels it was painted with: sharper ones arriving later paint it again.
    for (const Picture& p : pictures_)
        if (p.sprite &&
            std::none_of(used_.begin(), used_.end(), [&](const auto& u) { return u.first == p.sprite; }))
            used_.emplace_back(p.sprite, p.sprite->pixels());
    keep(layer, key_);
}

void SpriteLayer::keepWithNextTime(RenderContext& ctx) {
    keptNextTime_ = true;
    if (!keeps() || nextKept_ >= nextTime_.size()) return;
    // Only the pictures not laid yet, and only the output pixels they reach (with a margin for the
    // filtering at their edges), are painted and read back here; the kept painting is read, laid
    // over and written again on the worker.
    const std::vector<Picture> fresh(nextTime_.begin() + static_cast<ptrdiff_t>(nextKept_), nextTime_.end());
    const auto [w, h] = ctx.outputPixels();
    std::vector<WorldRect> reached;
    reached.reserve(fresh.size());
    for (const Picture& p : fresh) reached.push_back(p.rect);
    const SDL_Rect area = outputReach(reached, w, h);
    SurfacePtr laid;  // none when they lie off the screen
    if (area.w > 0 && area.h > 0) {
        // One target painted over black, read, then over white: a full-size target is costly to make.
        RenderContext::TexturePtr target{nullptr, SDL_DestroyTexture};
        const auto pictures = [&] {
            for (const Picture& p : fresh) ctx.drawSprite(p.sprite, p.rect, {255, 255, 255, 255});
        };
        if (!ctx.bake(target, pictures, true, false, kBlack)) return;
        const SurfacePtr overBlack = ctx.readBack(target.get(), &area);
        if (!ctx.bake(target, pictures, true, false, kWhite)) return;
        laid = separate(overBlack, ctx.readBack(target.get(), &area));
        if (!laid) return;
    }
    // From nothing for a new book; else over the painting as the last job leaves it.
    const bool fromNothing = pictures_.empty() && nextKept_ == 0;
    const uint64_t base = keptKey_;
    std::vector<Picture> all = pictures_;
    all.insert(all.end(), nextTime_.begin(), nextTime_.end());
    const uint64_t key = keyOf(ctx, all);
    nextKept_ = nextTime_.size();
    keptKey_ = key;
    WorkerThread::install(engine()).post(
        [](std::filesystem::path file, SurfacePtr laid, SDL_Rect area, int w, int h, bool fromNothing,
           uint64_t base, uint64_t key) {
            const size_t pixelBytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
            std::string bytes;
            if (fromNothing) {
                bytes.assign(sizeof(KeptHeader) + pixelBytes, '\0');
            } else {
                std::optional<std::string> kept = readWholeFile(file);
                const KeptHeader want{
                    .width = static_cast<uint32_t>(w), .height = static_cast<uint32_t>(h), .key = base};
                // Not the painting this was laid over (a write that failed): the next visit paints afresh.
                if (!kept || kept->size() != sizeof(KeptHeader) + pixelBytes ||
                    std::memcmp(kept->data(), &want, sizeof want) != 0)
                    return;
                bytes = std::move(*kept);
            }
            if (laid)
                layOver(reinterpret_cast<Uint32*>(bytes.data() + sizeof(KeptHeader)), w, *laid, area.x,
                        area.y);
            const KeptHeader header{
                .width = static_cast<uint32_t>(w), .height = static_cast<uint32_t>(h), .key = key};
            std::memcpy(bytes.data(), &header, sizeof header);
            writeFileAtomically(file, bytes, nullptr, Durability::Cache);
        },
        cacheFile, std::move(laid), area, w, h, fromNothing, base, key);
}

void SpriteLayer::draw(RenderContext& ctx) {
    if (state_ != State::Painting) {
        if (stale(ctx))
            start(ctx, true);
        else if (sharperPixels())
            start(ctx, false);
    }
    if (state_ == State::Painting) paintSome(ctx);
    if (state_ != State::Done) return;  // shown once whole
    if (!keptNextTime_) keepWithNextTime(ctx);
    ctx.drawBaked(baked_.get());
}

}  // namespace tl
