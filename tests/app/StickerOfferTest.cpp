// The offered stickers sway in turns and rest between them, and an idle sheet is not drawn again
// while it rests.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/rewards/StickerOffer.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

SpriteRef square(const char* name) {
    SurfacePtr s = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr, 0xff3080f0u);
    return std::make_shared<const Sprite>(Sprite{name, s, 16, 16});
}

// Four stickers in a row on the sheet, as the sticker scene offers them.
std::vector<SceneObject*> sheetOfFour(Scene& s) {
    std::vector<SceneObject*> stickers;
    for (int k = 0; k < 4; ++k) {
        SceneObject& o = s.create("sticker" + std::to_string(k + 1));
        o.setLocalPosition({-1.5f + 2.0f * static_cast<float>(k), -3, 0});
        auto& r = o.add<SpriteRenderer>(square("s"));
        r.width = r.height = 1.8f;
        stickers.push_back(&o);
    }
    return stickers;
}

TEST(StickerOffer, SwaysOneTurnThenRestsWithNothingRedrawnAndSwaysAgain) {
    TestEngine te;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // never a real window
    const auto renderer = Renderer::createWindow(*te, "test");
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!renderer) GTEST_SKIP() << "no video driver";
    StickerOffer* offer = nullptr;
    std::vector<SceneObject*> stickers;
    te.build([&](Scene& s) {
        stickers = sheetOfFour(s);
        SceneObject& hand = s.create("Hand");
        auto& r = hand.add<SpriteRenderer>(square("hand"));
        r.width = r.height = 1.2f;
        offer = &s.create("Offer").add<StickerOffer>();
        offer->hint = &hand;
    });
    offer->offer(stickers);
    const double turn = offer->turnSeconds(), moving = turn - offer->restSeconds;
    ASSERT_GT(offer->restSeconds, moving) << "at rest most of the time";

    const double start = te->time();
    long swingFrames = 0, restFrames = 0, drawnSwinging = 0, drawnResting = 0, secondTurnDrawn = 0;
    for (double t = 0; t < turn + moving; t = te->time() - start) {
        const long before = renderer->framesDrawn();
        te.frames(1);
        const long drawn = renderer->framesDrawn() - before;
        const double inTurn = std::fmod(te->time() - start, turn);
        if (t >= turn) {
            secondTurnDrawn += drawn;
        } else if (inTurn < moving) {
            ++swingFrames;
            drawnSwinging += drawn;
        } else if (inTurn > moving + 0.1) {  // the last swing's final pixel settles
            ++restFrames;
            drawnResting += drawn;
        }
    }
    EXPECT_GT(restFrames, 60);
    EXPECT_EQ(drawnResting, 0) << "nothing moves while the stickers rest";
    EXPECT_GT(drawnSwinging, swingFrames / 2) << "they swing, and the hand glides";
    EXPECT_GT(secondTurnDrawn, 10) << "and again in the next turn";
    for (SceneObject* s : stickers) EXPECT_EQ(s->get<SpriteRenderer>()->pose.scale, offer->offeredScale);
}

// In ambient steps (the browser), the book's endless motion shares its frames: the first turn at
// once, later turns on the beat of their length, and a mascot breathing twice a turn takes its
// first breath in the frames of the swings. A whole later turn is drawn in about as many frames as
// its swings and one breath take at ten steps a second, where unshared it would be twice that.
TEST(StickerOffer, InAmbientStepsTheTurnAndTheBreathShareTheirFrames) {
    TestEngine te;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    const auto renderer = Renderer::createWindow(*te, "test");
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!renderer) GTEST_SKIP() << "no video driver";
    te->setAmbientRate(10);
    StickerOffer* offer = nullptr;
    std::vector<SceneObject*> stickers;
    constexpr float kBreath = 2.0f;
    te.build([&](Scene& s) {
        stickers = sheetOfFour(s);
        SceneObject& hand = s.create("Hand");
        hand.add<SpriteRenderer>(square("hand")).width = 1.2f;
        offer = &s.create("Offer").add<StickerOffer>();
        offer->hint = &hand;
        offer->restSeconds = 8.0f - static_cast<float>(offer->movingSeconds());  // a turn of 8 s
        SceneObject& bear = s.create("Bear");
        bear.setLocalPosition({-6, 2, 0});
        auto& look = bear.add<SpriteRenderer>(square("bear"));
        look.width = look.height = 3.0f;
        // a breath of 2 s, then still, every 4 s: two a turn
        bear.add<Animator>().addState({Animator::kIdle, 4.0f, true, "", [kBreath](float t, Animator& a) {
                                           a.object().get<SpriteRenderer>()->pose.offset.y =
                                               t < kBreath ? 0.5f * std::sin(3.14159265f * t / kBreath)
                                                           : 0.0f;
                                       }});
    });
    te.seconds(1.37);  // the book offers its stickers off the beat
    offer->offer(stickers);
    const double offeredAt = te->time();
    long firstSecond = 0, laterTurn = 0;
    const double beat = std::ceil(offeredAt / 8.0) * 8.0;
    while (te->time() < beat + 8.0) {
        const long before = renderer->framesDrawn();
        te.frames(1);
        const long drawn = renderer->framesDrawn() - before;
        if (te->time() - offeredAt <= 1.0) firstSecond += drawn;
        if (te->time() > beat + 1e-6) laterTurn += drawn;
    }
    EXPECT_GE(firstSecond, 8) << "the first turn starts as the stickers are offered";
    const double moving = offer->movingSeconds();
    EXPECT_LE(laterTurn, std::lround((std::max(moving, double{kBreath}) + kBreath) * 10) + 2)
        << "the swings, the glide and the first breath in the same frames";
    EXPECT_GE(laterTurn, std::lround(moving * 10) - 2) << "a whole turn, ten steps a second";
}

}  // namespace
}  // namespace tl::test
