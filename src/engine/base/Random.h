#pragma once

#include <cstdint>

namespace tl {

// The one random generator the whole app draws from (xorshift128). Seeded with a signed
// 32-bit value; range() takes an inclusive lower and an exclusive upper bound.
class Random {
  public:
    Random() { seed(0); }
    void seed(int32_t s);
    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    uint32_t nextU32();
    // Uniform in [0, 1).
    float value();

  private:
    uint32_t x_ = 0, y_ = 0, z_ = 0, w_ = 0;
};

}  // namespace tl
