/*
 * Produces a repeatable sequence from four words of state, which seed() fills and nextU32() shifts
 * along by one on each draw.
 */
#include "engine/base/Random.h"

namespace tl {

void Random::seed(int32_t s) {
    x_ = static_cast<uint32_t>(s);
    y_ = x_ * 1812433253u + 1u;
    z_ = y_ * 1812433253u + 1u;
    w_ = z_ * 1812433253u + 1u;
}

uint32_t Random::nextU32() {
    uint32_t t = x_ ^ (x_ << 11);
    x_ = y_;
    y_ = z_;
    z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return w_;
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty range uses up no draw, so the sequence stays where it was.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracted in 64 bits because the distance between two ints can exceed the int range.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + nextU32() % span);
}

float Random::value() {
    // 24 bits fit a float exactly, so the largest result stays below 1.
    return static_cast<float>(nextU32() >> 8) / 16777216.0f;
}

}  // namespace tl
