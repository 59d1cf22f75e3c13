#include "scenes/RewardBurst.h"

#include "app/rewards/ParticleManager.h"
#include "app/rewards/RecycleGameObject.h"
#include "engine/anim/ParticleEffect.h"
#include "scenes/SceneKit.h"

namespace tl {

namespace {

// The colours of the paint splats, so a burst looks like the game.
const std::vector<SDL_Color> kGameColours = {
    {0xEE, 0x3B, 0x3B, 255}, {0x2F, 0x7F, 0xE8, 255}, {0xFF, 0xD4, 0x3B, 255}, {0x3C, 0xC3, 0x4E, 255},
    {0xFF, 0x8C, 0x1A, 255}, {0x93, 0x52, 0xDB, 255}, {0xFF, 0x7D, 0xB8, 255},
};

std::vector<ParticleKind> burstLook(Engine& e) {
    const auto one = [&](const char* path) { return std::vector<SpriteRef>{kit::sprite(e, path)}; };
    ParticleKind flash;  // a ring of light that opens and fades at once
    flash.sprites = one("sprites/particles/flash");
    flash.colors = {{255, 226, 110, 255}};
    flash.count = 1;
    flash.speedMin = flash.speedMax = 0.0f;
    flash.lifeMin = flash.lifeMax = 0.38f;
    flash.sizeMin = flash.sizeMax = 3.2f;
    flash.spinMin = flash.spinMax = 0.0f;
    flash.growIn = 0.22f;
    flash.endScale = 1.35f;
    flash.fadeFrom = 0.15f;
    flash.upright = true;

    ParticleKind stars;  // the heroes: big stars thrown all round, falling back as they shrink
    stars.sprites = one("sprites/particles/star");
    stars.colors = kGameColours;
    stars.count = 16;
    stars.speedMin = 6.0f;
    stars.speedMax = 11.0f;
    stars.lifeMin = 0.8f;
    stars.lifeMax = 1.1f;
    stars.sizeMin = 0.6f;
    stars.sizeMax = 0.95f;
    stars.spinMin = -260.0f;
    stars.spinMax = 260.0f;
    stars.gravity = 4.0f;
    stars.drag = 2.4f;
    stars.fadeFrom = 0.7f;

    ParticleKind confetti;  // paper strips tossed upwards that flutter down
    confetti.sprites = one("sprites/particles/confetti");
    confetti.colors = kGameColours;
    confetti.count = 34;
    confetti.angleMin = 15.0f;
    confetti.angleMax = 165.0f;
    confetti.speedMin = 4.0f;
    confetti.speedMax = 10.0f;
    confetti.lifeMin = 0.9f;
    confetti.lifeMax = 1.25f;
    confetti.sizeMin = 0.34f;
    confetti.sizeMax = 0.5f;
    confetti.aspect = 0.5f;
    confetti.spinMin = -420.0f;
    confetti.spinMax = 420.0f;
    confetti.gravity = 3.0f;
    confetti.drag = 2.6f;
    confetti.spawnRadius = 0.3f;
    confetti.endScale = 0.6f;
    confetti.fadeFrom = 0.65f;
    confetti.flutter = true;

    ParticleKind dots;  // small sequins filling the gaps
    dots.sprites = one("sprites/particles/dot");
    dots.colors = kGameColours;
    dots.count = 12;
    dots.speedMin = 2.0f;
    dots.speedMax = 8.0f;
    dots.lifeMin = 0.6f;
    dots.lifeMax = 0.9f;
    dots.sizeMin = 0.18f;
    dots.sizeMax = 0.3f;
    dots.gravity = 5.0f;
    dots.drag = 1.2f;
    dots.upright = true;  // the shine stays where the light is

    ParticleKind twinkles;  // a moment later, sparkles wink where the burst was
    twinkles.sprites = one("sprites/ui/sparkle");
    twinkles.count = 8;
    twinkles.delay = 0.12f;
    twinkles.speedMin = 0.8f;
    twinkles.speedMax = 2.5f;
    twinkles.lifeMin = 0.45f;
    twinkles.lifeMax = 0.7f;
    twinkles.sizeMin = 0.5f;
    twinkles.sizeMax = 0.85f;
    twinkles.spinMin = -90.0f;
    twinkles.spinMax = 90.0f;
    twinkles.spawnRadius = 1.8f;
    twinkles.growIn = 0.12f;
    twinkles.fadeFrom = 0.5f;

    return {flash, confetti, dots, stars, twinkles};
}

}  // namespace

SceneObject& addRewardBurst(Scene& s) {
    SceneObject& burst = s.create("Burst");
    auto& effect = burst.add<ParticleEffect>();
    effect.kinds = burstLook(s.engine());
    effect.order = kit::kUi + 5;
    burst.add<RecycleGameObject>();
    burst.setActive(false);  // a template: only its pooled copies play
    s.create("ParticleManager").add<ParticleManager>().prefabs = &burst;
    return burst;
}

}  // namespace tl
