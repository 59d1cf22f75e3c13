/*
 * Simulates and draws a burst of particles. Enabling clears the old burst and arms a new one; the
 * next onFrame starts it, and later frames age, move and remove particles before emitting the
 * kinds whose delay has passed. Drawing works out size, tint and angle from each particle's age.
 * emitted_ holds one flag per kind and, with armed_, tells whether anything is still to come.
 */
#include "engine/anim/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderContext.h"

namespace tl {

namespace {
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

bool ParticleEffect::isEmitting() const {
    if (armed_) return true;
    return std::any_of(emitted_.begin(), emitted_.end(), [](char e) { return !e; });
}

void ParticleEffect::onEnable() {
    size_t total = 0;
    // A negative count is taken as zero, or the cast to size_t would make it huge.
    for (const auto& k : kinds) total += static_cast<size_t>(std::max(0, k.count));
    if (particles_.capacity() < total) particles_.reserve(total);
    particles_.clear();
    emitted_.assign(kinds.size(), 0);
    elapsed_ = 0.0f;
    armed_ = true;
    // Each burst looks a little different, but runs the same way every time the app is replayed.
    random_.seed(static_cast<int32_t>(0x5eed + 7919 * ++bursts_ + 31 * engine().frame()));
}

void ParticleEffect::onDisable() {
    particles_.clear();
    // Marking every kind as emitted makes isEmitting false, so a disabled effect counts as stopped
    // at once.
    emitted_.assign(kinds.size(), 1);
    armed_ = false;
}

void ParticleEffect::emit(size_t kind, const Vec3& at) {
    const ParticleKind& k = kinds[kind];
    for (int i = 0; i < k.count; ++i) {
        Particle p;
        const float dir = between(k.angleMin, k.angleMax) * kDegrees;
        // The square root spreads the starts evenly over the disc: a draw of 0.25 gives half the
        // radius, which encloses a quarter of the area.
        const float r = k.spawnRadius * std::sqrt(random_.value());
        const float spawnDir = between(0.0f, 360.0f) * kDegrees;
        p.pos = at + Vec3{r * std::cos(spawnDir), r * std::sin(spawnDir), 0.0f};
        const float speed = between(k.speedMin, k.speedMax);
        p.vel = {speed * std::cos(dir), speed * std::sin(dir), 0.0f};
        // The floor keeps life above zero, since look divides the age by it.
        p.life = std::max(0.05f, between(k.lifeMin, k.lifeMax));
        p.size = between(k.sizeMin, k.sizeMax);
        p.angle = between(0.0f, 360.0f);
        p.spin = between(k.spinMin, k.spinMax);
        p.phase = between(0.0f, 2.0f * std::numbers::pi_v<float>);
        if (!k.colors.empty())
            p.color = k.colors[static_cast<size_t>(random_.range(0, int(k.colors.size())))];
        p.kind = static_cast<unsigned short>(kind);
        if (!k.sprites.empty())
            p.sprite = static_cast<unsigned short>(random_.range(0, static_cast<int>(k.sprites.size())));
        particles_.push_back(p);
    }
    emitted_[kind] = 1;
}

void ParticleEffect::onFrame() {
    const float dt = engine().deltaTime();
    // The first frame after enabling adds no time, so a kind without delay is emitted at elapsed
    // time 0, wherever the object stands on that frame.
    if (armed_) {
        armed_ = false;
        elapsed_ = 0.0f;
    } else {
        elapsed_ += dt;
        for (Particle& p : particles_) {
            const ParticleKind& k = kinds[p.kind];
            p.age += dt;
            p.vel.y -= k.gravity * dt;
            // Clamped at zero: with drag 5 and a step of 0.25 s the factor would be -0.25 and the
            // particle would fly backwards.
            const float keep = std::max(0.0f, 1.0f - k.drag * dt);
            p.vel = p.vel * keep;
            p.pos = p.pos + p.vel * dt;
            p.angle += p.spin * dt;
        }
        particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                        [](const Particle& p) { return p.age >= p.life; }),
                         particles_.end());
    }
    const Vec3 at = object().position();
    for (size_t i = 0; i < kinds.size() && i < emitted_.size(); ++i)
        if (!emitted_[i] && elapsed_ >= kinds[i].delay) emit(i, at);
}

std::optional<ParticleEffect::Look> ParticleEffect::look(const Particle& p) const {
    const ParticleKind& k = kinds[p.kind];
    const float t = p.age / p.life;
    // Pops up to full size, holds, then shrinks towards its end size over the second half.
    const float grow = k.growIn > 0 ? smooth(p.age / k.growIn) : 1.0f;
    // With endScale 0 the factor is 1 up to half the life, 0.5 at three quarters and 0 at the end.
    const float shrink = 1.0f + (k.endScale - 1.0f) * smooth((t - 0.5f) / 0.5f);
    const float h = p.size * grow * shrink;
    // While growIn is above zero a particle has no height at age 0, so it is not drawn until it
    // has aged.
    if (h <= 0.001f) return std::nullopt;
    float w = h * k.aspect;
    if (k.flutter) w *= 0.15f + 0.85f * std::fabs(std::cos(p.phase + 9.0f * p.age));
    const float fade = k.fadeFrom < 1.0f ? 1.0f - smooth((t - k.fadeFrom) / (1.0f - k.fadeFrom)) : 1.0f;
    Look l;
    l.kind = p.kind;
    l.rect = {p.pos.x - w / 2, p.pos.y - h / 2, p.pos.x + w / 2, p.pos.y + h / 2};
    l.angle = k.upright ? 0.0f : p.angle;
    l.tint = p.color;
    l.tint.a = static_cast<Uint8>(std::lround(l.tint.a * fade));
    if (l.tint.a == 0) return std::nullopt;
    return l;
}

std::optional<WorldRect> ParticleEffect::bounds() const {
    if (particles_.empty()) return std::nullopt;
    // Starting from the first particle rather than from zero keeps the box from stretching to the
    // origin.
    WorldRect r{particles_[0].pos.x, particles_[0].pos.y, particles_[0].pos.x, particles_[0].pos.y};
    for (const Particle& p : particles_) {
        r.left = std::min(r.left, p.pos.x);
        r.right = std::max(r.right, p.pos.x);
        r.bottom = std::min(r.bottom, p.pos.y);
        r.top = std::max(r.top, p.pos.y);
    }
    return r;
}

void ParticleEffect::draw(RenderContext& ctx) {
    forEachLook([&](const Look& l, const SpriteRef& sprite) {
        DrawPose pose;
        pose.angle = l.angle;
        ctx.drawSprite(sprite, l.rect, l.tint, pose);
    });
}

void ParticleEffect::describe(nlohmann::json& j) const {
    j["particles"] = alive();
    j["stopped"] = isStopped();
}

}  // namespace tl
