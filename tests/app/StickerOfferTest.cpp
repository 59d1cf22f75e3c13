// The offered stickers sway in turns and rest between them, and an idle sheet is not drawn again
// while it rests.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/rewards/StickerOffer.h"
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

TEST(StickerOffer, SwaysOneTurnThenRestsWithNothingRedrawnAndSwaysAgain) {
    TestEngine te;
    // The video driver hint is read when SDL starts its video subsystem, so it has to be set
    // before the window is created. Resetting it straight afterwards keeps the dummy driver from
    // leaking into later tests of the same process.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // never a real window
    const auto renderer = Renderer::createWindow(*te, "test");
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!renderer) GTEST_SKIP() << "no video driver";
    StickerOffer* offer = nullptr;
    std::vector<SceneObject*> stickers;
    te.build([&](Scene& s) {
        for (int k = 0; k < 4; ++k) {
            SceneObject& o = s.create("sticker" + std::to_string(k + 1));
            // The four x positions are -1.5, 0.5, 2.5 and 4.5, so stickers 1.8 wide stand with a
            // gap of 0.2 between neighbours.
            o.setLocalPosition({-1.5f + 2.0f * static_cast<float>(k), -3, 0});
            auto& r = o.add<SpriteRenderer>(square("s"));
            r.width = r.height = 1.8f;
            stickers.push_back(&o);
        }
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
    // Here t is the time before a frame, while inTurn below is the time after it. The loop covers
    // one whole turn plus the moving part of the next.
    for (double t = 0; t < turn + moving; t = te->time() - start) {
        const long before = renderer->framesDrawn();
        te.frames(1);
        const long drawn = renderer->framesDrawn() - before;
        const double inTurn = std::fmod(te->time() - start, turn);
        // This has to be tested first, since inTurn wraps to zero at the turn's end and would
        // otherwise count second-turn frames as first-turn swings.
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
    // Guards the check after it: with hardly any resting frames, zero redraws would prove nothing.
    EXPECT_GT(restFrames, 60);
    EXPECT_EQ(drawnResting, 0) << "nothing moves while the stickers rest";
    EXPECT_GT(drawnSwinging, swingFrames / 2) << "they swing, and the hand glides";
    EXPECT_GT(secondTurnDrawn, 10) << "and again in the next turn";
    for (SceneObject* s : stickers) EXPECT_EQ(s->get<SpriteRenderer>()->pose.scale, offer->offeredScale);
}

}  // namespace
}  // namespace tl::test
