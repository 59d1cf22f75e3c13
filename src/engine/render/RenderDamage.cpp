// Where a frame differs from the last one drawn: the calls compared, and the area they changed.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"

namespace tl {

bool RenderContext::Call::operator==(const Call& o) const {
    auto same = [](const SDL_FRect& a, const SDL_FRect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    return kind == o.kind && texture == o.texture && pixels == o.pixels && src.x == o.src.x &&
           src.y == o.src.y && src.w == o.src.w && src.h == o.src.h && same(dst, o.dst) &&
           color.r == o.color.r && color.g == o.color.g && color.b == o.color.b && color.a == o.color.a &&
           angle == o.angle && flip == o.flip && radius == o.radius;
}

bool RenderContext::frameChanged() const {
    return drawWhole_ || texturesMade_ != texturesAtLastFlush_ || calls_ != lastCalls_;
}

SDL_FRect RenderContext::reach(const SDL_FRect& r, float angleDegrees) {
    float hw = r.w / 2, hh = r.h / 2;
    if (angleDegrees != 0.0f) {
        const float a = angleDegrees * 3.14159265f / 180.0f;
        const float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        const float w = hw * c + hh * s, h = hw * s + hh * c;
        hw = w;
        hh = h;
    }
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    return {cx - hw - 2, cy - hh - 2, 2 * hw + 4, 2 * hh + 4};
}

bool RenderContext::touches(const SDL_FRect& r, const SDL_Rect& area) {
    return r.x < static_cast<float>(area.x + area.w) && r.x + r.w > static_cast<float>(area.x) &&
           r.y < static_cast<float>(area.y + area.h) && r.y + r.h > static_cast<float>(area.y);
}

namespace {

void grow(std::optional<SDL_FRect>& area, const SDL_FRect& r) {
    if (!area) {
        area = r;
        return;
    }
    const float x0 = std::min(area->x, r.x), y0 = std::min(area->y, r.y);
    const float x1 = std::max(area->x + area->w, r.x + r.w), y1 = std::max(area->y + area->h, r.y + r.h);
    area = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
}

float areaOf(const SDL_FRect& r) {
    return r.w * r.h;
}

// Changed parts that overlap, or whose bounds cost little more to repaint than they do, become
// one; past a few parts, all are one.
std::vector<SDL_FRect> mergedAreas(std::vector<SDL_FRect> parts) {
    constexpr size_t kMostParts = 4;
    constexpr float kWaste = 1.5f;  // a joint area up to this much of the parts' own is one
    for (bool merged = true; merged && parts.size() > 1;) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; ++i)
            for (size_t j = i + 1; j < parts.size() && !merged; ++j) {
                std::optional<SDL_FRect> joint = parts[i];
                grow(joint, parts[j]);
                if (areaOf(*joint) > kWaste * (areaOf(parts[i]) + areaOf(parts[j]))) continue;
                parts[i] = *joint;
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
    }
    if (parts.size() > kMostParts) {
        std::optional<SDL_FRect> all;
        for (const SDL_FRect& r : parts) grow(all, r);
        parts = {*all};
    }
    return parts;
}

}  // namespace

std::optional<SDL_FRect> RenderContext::changedArea() const {
    std::optional<SDL_FRect> area;
    for (const SDL_FRect& r : changedAreas()) grow(area, r);
    return area;
}

std::vector<SDL_FRect> RenderContext::changedAreas() const {
    std::vector<SDL_FRect> parts;
    const auto changed = [&parts](const Call& c) { parts.push_back(reach(c.dst, c.angle)); };
    // A texture is compared by its address: one that last frame drew is alive until this
    // frame's calls are played, so a texture made since never takes its address. One given new
    // pixels in place (a baked layer) is drawn again wherever it is drawn.
    if (drawWhole_) return {SDL_FRect{0, 0, static_cast<float>(kRefWidth), static_cast<float>(kRefHeight)}};
    const auto same = [this](const Call& now, const Call& before) {
        return now == before &&
               std::find(refreshed_.begin(), refreshed_.end(), now.texture) == refreshed_.end();
    };
    const size_t n = calls_.size(), m = lastCalls_.size();
    if (n == m) {
        for (size_t i = 0; i < n; ++i) {
            if (same(calls_[i], lastCalls_[i])) continue;
            // What was drawn there before and what is drawn now.
            changed(lastCalls_[i]);
            changed(calls_[i]);
        }
        return mergedAreas(std::move(parts));
    }
    // Calls came or went (particles of a burst, a card shown): the calls before and after them
    // are matched from each end, and what lies between, before and now, has changed.
    size_t head = 0;
    while (head < std::min(n, m) && same(calls_[head], lastCalls_[head])) ++head;
    size_t tail = 0;
    while (tail < std::min(n, m) - head && same(calls_[n - 1 - tail], lastCalls_[m - 1 - tail])) ++tail;
    for (size_t i = head; i < m - tail; ++i) changed(lastCalls_[i]);
    for (size_t i = head; i < n - tail; ++i) changed(calls_[i]);
    return mergedAreas(std::move(parts));
}

}  // namespace tl
