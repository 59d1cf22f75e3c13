#include "app/rewards/StickerOffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tweener.h"
#include "engine/render/SpriteRenderer.h"

namespace tl {

void StickerOffer::offer(const std::vector<SceneObject*>& stickers) {
    offered_.clear();
    for (SceneObject* s : stickers)
        if (s) offered_.emplace_back(s);
    started_ = engine().time();
    if (hint) hint->setActive(!offered_.empty());
    onFrame();
}

bool StickerOffer::offered(const SceneObject& sticker) const {
    return std::any_of(offered_.begin(), offered_.end(), [&](const auto& s) { return s.get() == &sticker; });
}

void StickerOffer::pickedUp(SceneObject&) {
    if (hint) hint->setActive(false);
}

void StickerOffer::placed(SceneObject& sticker) {
    std::erase_if(offered_, [&](const auto& s) { return !s.get() || s.get() == &sticker; });
    if (sheet && offered_.empty()) sheet->setActive(false);
    if (auto* r = sticker.get<SpriteRenderer>()) {
        r->pose = {};
        if (stuckOrder != 0) r->order = stuckOrder;
    }
}

double StickerOffer::turnSeconds() const {
    const double swings = swaySeconds * (1.0 + kRipple * 3.0);  // four stickers offered
    return std::max(swings, static_cast<double>(glideSeconds)) + restSeconds;
}

double StickerOffer::movingSeconds() const {
    return turnSeconds() - restSeconds;
}

double StickerOffer::turnTime() const {
    const Engine& e = engine();
    if (e.ambientRate() <= 0) return std::fmod(e.time() - started_, turnSeconds());
    // Endless motion, in the engine's ambient steps: the first turn at once, the later ones on
    // the beat of a turn's length on the engine's clock, with whatever else is timed to it (the
    // mascot's breath).
    const double now = e.ambientElapsed(e.time());
    const double turn = turnSeconds(), moving = movingSeconds();
    const double beat = now - std::fmod(now, turn);
    if (beat < started_ + moving) return std::clamp(now - started_, 0.0, moving);
    return now - beat;
}

void StickerOffer::onFrame() {
    const double t = turnTime();
    for (size_t k = 0; k < offered_.size(); ++k) {
        SceneObject* s = offered_[k].get();
        auto* r = s ? s->get<SpriteRenderer>() : nullptr;
        if (!r) continue;
        // Each a little behind the one before, so the row ripples rather than nods as one; one
        // whole swing, which starts and ends upright, and then still until the next turn.
        const double swing = t / swaySeconds - kRipple * static_cast<double>(k);
        const double phase = swing > 0.0 && swing < 1.0 ? 2.0 * std::numbers::pi * swing : 0.0;
        r->pose.scale = offeredScale;
        r->pose.angle = swayDegrees * static_cast<float>(std::sin(phase));
        r->pose.offset = {0, 0.06f * static_cast<float>(std::sin(2.0 * phase)), 0};
    }
    if (hint && hint->activeSelf()) moveHint(t);
}

void StickerOffer::moveHint(double t) {
    SceneObject* from = offered_.empty() ? nullptr : offered_.front().get();
    if (!from) return;
    // One glide a turn (t is within the turn), gone until the next.
    const float u = std::min(1.0f, static_cast<float>(t / glideSeconds));
    // The fingertip starts on the sticker, presses, and glides up into the book.
    const float e = applyEase(Ease::InOutQuad, u);
    const Vec3 start = from->position(), tipOffset{0.35f, -0.75f, 0};
    hint->setPosition(Vec3::lerp(start, page, e) + tipOffset);
    const float fade =
        std::clamp(std::min({1.0f, u * 6.0f, (1.0f - u) * 6.0f}), 0.0f, 1.0f);  // in, out, gone
    if (auto* r = hint->get<SpriteRenderer>()) {
        r->color.a = static_cast<Uint8>(255.0f * fade);
        r->pose.scale = u < 0.12f ? 1.0f - 0.8f * u : 0.9f;  // the press
    }
    // The ghost under the fingertip: it leaves the sticker once the press is made.
    auto* g = ghost ? ghost->get<SpriteRenderer>() : nullptr;
    const auto* picture = from->get<SpriteRenderer>();
    if (g && picture) {
        ghost->setLocalPosition({-tipOffset.x, -tipOffset.y, 0});
        g->sprite = picture->sprite;
        g->color.a = static_cast<Uint8>(255.0f * ghostAlpha * (u < 0.12f ? 0.0f : fade));
    }
}

void StickerOffer::remap(const CloneMap& map) {
    hint = map.map(hint);
    ghost = map.map(ghost);
    sheet = map.map(sheet);
}

}  // namespace tl
