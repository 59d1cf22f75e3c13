#include "engine/render/SpriteLayer.h"

#include <SDL2/SDL_render.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "engine/base/Files.h"
#include "engine/render/Camera.h"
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

// The largest rectangle of fully opaque pixels, as [x0, x1) × [y0, y1); empty when there is none.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PixelRect largestOpaqueRect(SDL_Surface* s) {
    PixelRect best;
    if (!s || s->w <= 0 || s->h <= 0 || !s->format->Amask) return best;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return best;
    const int bpp = s->format->BytesPerPixel;
    std::vector<int> height(static_cast<size_t>(s->w), 0);
    std::vector<int> stack;
    long bestArea = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint32 px = 0;
            SDL_memcpy(&px, row + static_cast<ptrdiff_t>(x) * bpp, static_cast<size_t>(std::min(bpp, 4)));
            const bool opaque = (px & s->format->Amask) == s->format->Amask;
            height[static_cast<size_t>(x)] = opaque ? height[static_cast<size_t>(x)] + 1 : 0;
        }
        // The largest rectangle under this row's histogram of opaque runs.
        stack.clear();
        for (int x = 0; x <= s->w; ++x) {
            const int hx = x < s->w ? height[static_cast<size_t>(x)] : 0;
            while (!stack.empty() && height[static_cast<size_t>(stack.back())] >= hx) {
                const int h = height[static_cast<size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long area = static_cast<long>(h) * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    best = {left, y - h + 1, x, y + 1};
                }
            }
            stack.push_back(x);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return best;
}

}  // namespace

SpriteLayer::SpriteLayer(const SpriteLayer& other)
    : ComponentOf<SpriteLayer>(other),
      Drawable(other),
      order(other.order),
      base(other.base),
      pictures_(other.pictures_) {}

void SpriteLayer::add(SpriteRef sprite, const WorldRect& rect) {
    pictures_.push_back({std::move(sprite), rect});
    dirty_ = true;
}

std::optional<WorldRect> SpriteLayer::worldRect() const {
    return WorldRect{-kHalfWidth, -kHalfHeight, kHalfWidth, kHalfHeight};
}

const SpriteLayer::Solid& SpriteLayer::solidPart(RenderContext& ctx, const SpriteRef& sprite, float w,
                                                 float h) {
    // The pixels the picture is drawn with at this size.
    ctx.texture(sprite, w, h);
    const SurfacePtr pixels = sprite->pixels();
    auto it = solid_.find(sprite.get());
    if (it != solid_.end() && it->second.pixels == pixels) return it->second;
    Solid s;
    s.pixels = pixels;
    if (pixels && pixels->w > 0 && pixels->h > 0) {
        const PixelRect r = largestOpaqueRect(pixels.get());
        const auto fw = static_cast<float>(pixels->w), fh = static_cast<float>(pixels->h);
        s.left = static_cast<float>(r.x0) / fw;
        s.right = static_cast<float>(r.x1) / fw;
        s.top = static_cast<float>(r.y0) / fh;
        s.bottom = static_cast<float>(r.y1) / fh;
    }
    return solid_.insert_or_assign(sprite.get(), std::move(s)).first->second;
}

std::vector<size_t> SpriteLayer::visiblePictures(RenderContext& ctx) {
    // From the newest down: a picture whose every cell is already under the opaque parts of newer
    // ones would be painted over completely, so it is left out.
    std::vector<uint8_t> covered(static_cast<size_t>(kCellsAcross) * kCellsDown, 0);
    std::vector<size_t> keep;
    const auto cells = [](float from, float to, int limit) {
        const int a = std::max(0, static_cast<int>(std::floor(from / kCell)));
        const int b = std::min(limit - 1, static_cast<int>(std::ceil(to / kCell)) - 1);
        return std::pair{a, b};
    };
    for (size_t k = pictures_.size(); k-- > 0;) {
        const Picture& p = pictures_[k];
        if (!p.sprite) continue;
        const SDL_FRect d = RenderContext::toScreen(p.rect);
        if (d.w <= 0 || d.h <= 0) continue;
        const auto [x0, x1] = cells(d.x - kMargin, d.x + d.w + kMargin, kCellsAcross);
        const auto [y0, y1] = cells(d.y - kMargin, d.y + d.h + kMargin, kCellsDown);
        bool shows = false;
        for (int y = y0; y <= y1 && !shows; ++y)
            for (int x = x0; x <= x1 && !shows; ++x)
                shows = !covered[static_cast<size_t>(y) * kCellsAcross + static_cast<size_t>(x)];
        if (!shows) continue;
        keep.push_back(k);
        const Solid& s = solidPart(ctx, p.sprite, d.w, d.h);
        // The cells wholly inside the opaque part.
        const float left = d.x + s.left * d.w + kMargin, right = d.x + s.right * d.w - kMargin;
        const float top = d.y + s.top * d.h + kMargin, bottom = d.y + s.bottom * d.h - kMargin;
        if (right <= left || bottom <= top) continue;
        const int cx0 = std::max(0, static_cast<int>(std::ceil(left / kCell)));
        const int cx1 = std::min(kCellsAcross, static_cast<int>(std::floor(right / kCell)));
        const int cy0 = std::max(0, static_cast<int>(std::ceil(top / kCell)));
        const int cy1 = std::min(kCellsDown, static_cast<int>(std::floor(bottom / kCell)));
        for (int y = cy0; y < cy1; ++y)
            std::fill_n(covered.begin() + static_cast<ptrdiff_t>(y) * kCellsAcross + cx0,
                        std::max(0, cx1 - cx0), 1);
    }
    std::reverse(keep.begin(), keep.end());
    return keep;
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

uint64_t pixelHash(SDL_Surface* s) {
    Hash hash;
    if (!s) return 0;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return 0;
    hash.value(s->w);
    hash.value(s->h);
    hash.value(s->format->format);
    for (int y = 0; y < s->h; ++y)
        hash.add(static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                 static_cast<size_t>(s->w) * s->format->BytesPerPixel);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return hash.h;
}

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

uint64_t SpriteLayer::keyOf(RenderContext& ctx, const std::vector<Picture>& pictures) {
    Hash key;
    const auto [w, h] = ctx.outputPixels();
    key.value(w);
    key.value(h);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(ctx.sdl(), &info) == 0 && info.name) key.add(info.name, std::strlen(info.name));
    if (base && base->sprite) {
        if (const auto r = base->worldRect()) {
            key.value(*r);
            const SDL_FRect d = RenderContext::toScreen(*r);
            ctx.texture(base->sprite, d.w, d.h);  // the pixels it is drawn with
        }
        key.word(pixelHash(base->sprite->pixels().get()));
    }
    // Each picture by its pixels as drawn at its size, then its place.
    std::unordered_map<const Sprite*, uint64_t> hashes;
    for (const Picture& p : pictures) {
        auto it = hashes.find(p.sprite.get());
        if (it == hashes.end()) {
            const SDL_FRect d = RenderContext::toScreen(p.rect);
            ctx.texture(p.sprite, d.w, d.h);
            it = hashes.emplace(p.sprite.get(), p.sprite ? pixelHash(p.sprite->pixels().get()) : 0).first;
        }
        key.word(it->second);
        key.value(p.rect);
    }
    return key.h;
}

bool SpriteLayer::loadKept(RenderContext& ctx, uint64_t key) {
    if (cacheFile.empty()) return false;
    const std::optional<std::string> bytes = readWholeFile(cacheFile);
    const auto [w, h] = ctx.outputPixels();
    const KeptHeader want{.width = static_cast<uint32_t>(w), .height = static_cast<uint32_t>(h), .key = key};
    if (!bytes || bytes->size() != sizeof(KeptHeader) + static_cast<size_t>(w) * static_cast<size_t>(h) * 4 ||
        std::memcmp(bytes->data(), &want, sizeof want) != 0)
        return false;
    return ctx.upload(baked_, bytes->data() + sizeof(KeptHeader), w * 4);
}

void SpriteLayer::keep(const SurfacePtr& pixels, uint64_t key) const {
    if (cacheFile.empty() || !pixels || pixels->pitch != pixels->w * 4) return;
    // Written on another thread: the frame goes on meanwhile. A run that ends first leaves the old one.
    const KeptHeader header{
        .width = static_cast<uint32_t>(pixels->w), .height = static_cast<uint32_t>(pixels->h), .key = key};
    std::thread([file = cacheFile, pixels, header] {
        const std::string_view pieces[] = {
            {reinterpret_cast<const char*>(&header), sizeof header},
            {static_cast<const char*>(pixels->pixels), static_cast<size_t>(pixels->pitch) * pixels->h}};
        writeFileAtomically(file, pieces, nullptr, Durability::Cache);
    }).detach();
}

bool SpriteLayer::stale(RenderContext& ctx) const {
    if (dirty_ || !baked_ || generation_ != ctx.bakedGeneration() || bakedSize_ != ctx.outputPixels())
        return true;
    // Sharper pixels arrived for a picture painted: paint again.
    for (const auto& [sprite, pixels] : used_)
        if (sprite->pixels() != pixels) return true;
    return false;
}

void SpriteLayer::start(RenderContext& ctx) {
    dirty_ = false;
    generation_ = ctx.bakedGeneration();
    bakedSize_ = ctx.outputPixels();
    const uint64_t key = keyOf(ctx, pictures_);
    used_.clear();
    if (base && base->sprite) used_.push_back({base->sprite, base->sprite->pixels()});
    for (const Picture& p : pictures_)
        if (p.sprite &&
            std::none_of(used_.begin(), used_.end(), [&](const auto& u) { return u.first == p.sprite; }))
            used_.push_back({p.sprite, p.sprite->pixels()});
    fromCache_ = loadKept(ctx, key);
    painted_ = 0;
    if (fromCache_) {
        state_ = State::Done;
        return;
    }
    visible_ = visiblePictures(ctx);
    next_ = 0;
    state_ = State::Painting;
    key_ = key;
}

void SpriteLayer::paintSome(RenderContext& ctx) {
    const size_t most = ctx.spreadsWork() ? std::max<size_t>(1, picturesPerFrame) : visible_.size();
    const size_t from = next_, to = std::min(visible_.size(), next_ + most);
    const bool ok = ctx.bake(
        baked_,
        [&] {
            if (from == 0 && base) base->draw(ctx);
            for (size_t i = from; i < to; ++i) {
                const Picture& p = pictures_[visible_[i]];
                ctx.drawSprite(p.sprite, p.rect, {255, 255, 255, 255});
            }
        },
        from == 0, to == visible_.size());
    if (!ok) {
        dirty_ = true;
        state_ = State::Stale;
        return;
    }
    next_ = to;
    painted_ = to;
    if (next_ < visible_.size()) return;
    state_ = State::Done;
    visible_ = {};
    if (nextTime_.empty()) keep(ctx.readBack(baked_.get()), key_);
}

void SpriteLayer::keepWithNextTime(RenderContext& ctx) {
    keptNextTime_ = true;
    if (cacheFile.empty()) return;
    // This run's painting with the new pictures on top, off screen.
    RenderContext::TexturePtr next{nullptr, SDL_DestroyTexture};
    const bool ok = ctx.bake(
        next,
        [&] {
            ctx.drawBaked(baked_.get());
            for (const Picture& p : nextTime_) ctx.drawSprite(p.sprite, p.rect, {255, 255, 255, 255});
        },
        true, false);
    if (!ok) return;
    std::vector<Picture> all = pictures_;
    all.insert(all.end(), nextTime_.begin(), nextTime_.end());
    keep(ctx.readBack(next.get()), keyOf(ctx, all));
}

void SpriteLayer::draw(RenderContext& ctx) {
    if (state_ != State::Painting && stale(ctx)) start(ctx);
    if (state_ == State::Painting) paintSome(ctx);
    if (state_ != State::Done) return;  // meanwhile the base shows as it is
    if (!keptNextTime_) keepWithNextTime(ctx);
    ctx.drawBaked(baked_.get());
}

}  // namespace tl
