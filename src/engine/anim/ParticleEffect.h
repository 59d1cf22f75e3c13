#pragma once

#include <SDL2/SDL_pixels.h>

#include <vector>

#include "engine/base/Random.h"
#include "engine/core/Component.h"
#include "engine/core/Drawable.h"
#include "engine/render/Sprite.h"

namespace tl {

// One kind of particle in a burst: how many, what they look like and how they fly.
struct ParticleKind {
    std::vector<SpriteRef> sprites;  // each particle takes one at random
    std::vector<SDL_Color> colors;   // a tint per particle at random; none keeps the sprite's colours
    int count = 12;
    float delay = 0.0f;                         // seconds after the burst starts that this kind is emitted
    float speedMin = 2.0f, speedMax = 5.0f;     // world units per second
    float angleMin = 0.0f, angleMax = 360.0f;   // direction in degrees, 90 is up
    float lifeMin = 0.6f, lifeMax = 1.0f;       // seconds
    float sizeMin = 0.3f, sizeMax = 0.5f;       // height in world units at full size
    float aspect = 1.0f;                        // width / height
    float spinMin = -180.0f, spinMax = 180.0f;  // degrees per second
    float gravity = 0.0f;                       // world units per second², pulling down
    float drag = 0.0f;                          // share of the speed lost per second
    float spawnRadius = 0.0f;                   // start within this distance of the centre
    float growIn = 0.08f;                       // seconds to reach full size
    float fadeFrom = 0.6f;                      // share of the life after which it fades out
    float endScale = 0.0f;                      // size at the end of its life, relative to full
    bool flutter = false;                       // turns about its long axis, as paper does
    // A round picture, drawn unturned: it looks the same at any angle, and a turned copy costs a
    // software renderer several times an upright one.
    bool upright = false;
};

// A burst of particles, emitted once each time its object becomes active (never looping). The
// particles live in world space: they stay where they flew even if the object moves. Stopped
// means none is alive and none is waiting to be emitted. Storage is sized once per copy, so a
// running burst allocates nothing.
class ParticleEffect : public ComponentOf<ParticleEffect>, public Drawable {
  public:
    std::vector<ParticleKind> kinds;
    int order = 1000;

    // How one live particle is drawn this frame.
    struct Look {
        size_t kind = 0;
        WorldRect rect;  // before turning
        float angle = 0.0f;
        SDL_Color tint{255, 255, 255, 255};
    };

    bool isStopped() const { return !isEmitting() && alive() == 0; }
    bool isEmitting() const;
    int alive() const { return static_cast<int>(particles_.size()); }
    size_t capacity() const { return particles_.capacity(); }
    // Calls fn(look, sprite) for every live particle that shows, in drawing order.
    template <class Fn>
    void forEachLook(Fn&& fn) const {
        for (const Particle& p : particles_) {
            const ParticleKind& k = kinds[p.kind];
            if (k.sprites.empty()) continue;
            if (const auto l = look(p)) fn(*l, k.sprites[p.sprite]);
        }
    }
    // The box around the live particles' centres, if there are any.
    std::optional<WorldRect> bounds() const;

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    int drawOrder() const override { return order; }
    // Particles take no pointer input, so there is no hit area.
    std::optional<WorldRect> worldRect() const override { return std::nullopt; }
    void draw(RenderContext& ctx) override;
    void describe(nlohmann::json& j) const override;

  private:
    struct Particle {
        Vec3 pos, vel;
        float age = 0, life = 1, size = 1, angle = 0, spin = 0, phase = 0;
        SDL_Color color{255, 255, 255, 255};
        unsigned short kind = 0, sprite = 0;
    };
    void emit(size_t kind, const Vec3& at);
    std::optional<Look> look(const Particle& p) const;
    float between(float a, float b) { return a + (b - a) * random_.value(); }

    std::vector<Particle> particles_;
    std::vector<char> emitted_;  // per kind
    float elapsed_ = 0.0f;
    bool armed_ = false;  // became active; the burst starts on its next frame, where it now stands
    unsigned bursts_ = 0;
    Random random_;  // its own, so bursts never disturb the app's shared draws
};

}  // namespace tl
