// Ten thousand questions on the mixed level, answered right, in one engine: memory stays flat
// and no objects, subscriptions or textures pile up. Minutes long, so not in the default CTest
// run:   build/tests/soak_tests
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "app/question/GameDecider.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteCache.h"
#include "support/AppWiring.h"
#include "support/PlaySupport.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

double heapInUseMiB() {
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// The second field of statm counts resident pages, so it is multiplied by the page size: 25600
// pages of 4096 bytes give 100 MiB. If the file cannot be read, the result is 0.
double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int objectCount(Engine& engine) {
    int n = 0;
    engine.scenes().forEachObject([&](SceneObject&) { ++n; });
    return n;
}

TEST(Soak, TenThousandQuestionsOnTheMixedLevelKeepMemoryAndObjectsFlat) {
    constexpr int kQuestions = 10000;
    constexpr int kWarmUp = 500;
    TestEngine te;
    // Events kept in memory would grow with the questions and blur the measurement.
    te->trace().keepInMemory(false);
    wireApp(te);
    Renderer* renderer = &te.renderer();
    te->scenes().loadNow("LevelScreen");
    te.frames(2);
    openLevel(*te, mixedLevel());

    double memoryAfterWarmUp = 0;
    int objectsAfterWarmUp = 0, mostObjects = 0;
    for (int q = 0; q < kQuestions; ++q) {
        // Steps one frame at a time until a question is on show, failing after 600 frames. When
        // play has moved on to the sticker scene, the level is opened again from there.
        for (int tries = 0; !gameOnShow(*te); ++tries) {
            ASSERT_LT(tries, 600) << "no question on show at question " << q;
            if (te->scenes().current() && te->scenes().current()->name() == "StickerScene")
                openLevel(*te, mixedLevel());
            te.frames(1);
        }
        ASSERT_TRUE(answerRight(*te));
        te.frames(1);
        // Every hundredth question is drawn too, so textures come and go as in a window.
        if (q % 100 == 0 && !getenv("SOAK_NO_RENDER")) renderer->render();
        // The baseline waits until question 500 so that caches filled early do not count as
        // growth. It is taken one frame after an answer, as are the later object counts, so the
        // two compare like with like.
        if (q == kWarmUp) {
            memoryAfterWarmUp = residentMiB();
            objectsAfterWarmUp = objectCount(*te);
        }
        if (q % 2000 == 0)
            std::printf(
                "question %d: %.1f MiB heap, %.1f MiB resident, %d pictures decoded, %zu held, %zu tweens, "
                "%zu routines\n",
                q, heapInUseMiB(), residentMiB(), SpriteCache::install(*te).decodes(), te->bus().heldCount(),
                te->tweener().count(), te->routines().size());
        if (q > kWarmUp) mostObjects = std::max(mostObjects, objectCount(*te));
        te.seconds(3.2);
    }
    const double grown = residentMiB() - memoryAfterWarmUp;
    std::printf(
        "resident after %d questions: +%.1f MiB since question %d; objects %d then at most %d; "
        "textures %zu\n",
        kQuestions, grown, kWarmUp, objectsAfterWarmUp, mostObjects, renderer->context().textureCount());
    // Memory is compared only at the end, so a passing peak does not count. Over the 9499
    // questions after the baseline, 8 MiB allows about 880 bytes each.
    EXPECT_LT(grown, 8.0) << "memory grows with the questions played";
    EXPECT_LE(mostObjects, objectsAfterWarmUp + 8) << "objects accumulate";
    EXPECT_LT(renderer->context().textureCount(), 200u) << "textures accumulate";
    // At most kTailLines lines may be held, however many were logged.
    EXPECT_LT(te->log().lines().size(), Log::kTailLines + 1);
}

}  // namespace
}  // namespace tl::test
