#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioChannel.h"

namespace tl {
namespace {

constexpr int kRate = 22050;

// A stereo buffer of a loud 440 Hz tone ending at a high point, and after the cut a quiet one.
template <class T>
std::vector<T> tone(size_t frames, float level, float full, float phase0) {
    std::vector<T> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const float v =
            level * full * std::sin(phase0 + 2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / kRate);
        out[2 * i] = out[2 * i + 1] = static_cast<T>(v);
    }
    return out;
}

template <class T>
void checkSmoothing(float full) {
    Declicker d(kRate, 2);
    // Ends a quarter period before a peak's far side: the last sample is near full level.
    const float end = 3.14159265f / 2 - 2.0f * 3.14159265f * 440.0f * 511.0f / kRate;
    std::vector<T> before = tone<T>(512, 0.8f, full, end);
    const std::vector<T> untouched = before;
    d.process(before.data(), before.size());
    EXPECT_EQ(before, untouched) << "a buffer with no cut before it is left alone";
    const float last = static_cast<float>(before[before.size() - 2]);
    ASSERT_GT(last, 0.7f * full);

    d.cut();
    std::vector<T> after(2048 * 2, T{});  // silence: the sound was halted
    d.process(after.data(), after.size());
    // The first sample continues where the sound left off, then it falls smoothly to silence.
    EXPECT_NEAR(static_cast<float>(after[0]), last, full * 0.01f);
    float biggestStep = 0;
    for (size_t i = 1; i < 2048; ++i)
        biggestStep = std::max(biggestStep, std::fabs(static_cast<float>(after[2 * i] - after[2 * (i - 1)])));
    EXPECT_LT(biggestStep, full * 0.02f) << "still a step";
    const size_t twentyMs = kRate / 50;
    EXPECT_LT(std::fabs(static_cast<float>(after[2 * twentyMs])), full * 0.01f) << "not back to silence";

    // Once settled, later buffers pass unchanged again.
    std::vector<T> later = tone<T>(512, 0.5f, full, 0.0f);
    const std::vector<T> copy = later;
    d.process(later.data(), later.size());
    EXPECT_EQ(later, copy);
}

TEST(Declicker, CutSoundFallsToSilenceWithoutAStep16Bit) {
    checkSmoothing<int16_t>(32767.0f);
}

TEST(Declicker, CutSoundFallsToSilenceWithoutAStepFloat) {
    checkSmoothing<float>(1.0f);
}

}  // namespace
}  // namespace tl
