#pragma once

#include <cstdint>

namespace tl {

// The local date and time as a tick count: 100 ns ticks since 1 January of year 1, 00:00,
// local time. Injectable so that tests and scripted runs can fix it.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual int64_t localTicks() const = 0;
    // The low 32 bits of the tick count as a signed value: the seed the games draw from.
    int32_t seedTicks() const {
        return static_cast<int32_t>(static_cast<uint32_t>(localTicks() & 0xffffffff));
    }
};

class SystemClock final : public Clock {
  public:
    int64_t localTicks() const override;
};

// A clock that stands still until advanced; used by tests and by scripted headless runs.
class FixedClock final : public Clock {
  public:
    explicit FixedClock(int64_t ticks) : ticks_(ticks) {}
    int64_t localTicks() const override { return ticks_; }
    void set(int64_t ticks) { ticks_ = ticks; }
    void advanceSeconds(double s) { ticks_ += static_cast<int64_t>(s * 1e7); }

  private:
    int64_t ticks_;
};

// Ticks between 0001-01-01 and the Unix epoch.
inline constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
// The last tick of 9999-12-31: the clock's range is 0 to this.
inline constexpr int64_t kMaxClockTicks = 3155378975999999999LL;

// A clock that starts at a fixed tick count and moves with game time, so a run sees the same dates
// and seeds every time. The engine makes one from `EngineOptions::clockStart` and lets it follow
// its game time.
class GameTimeClock final : public Clock {
  public:
    explicit GameTimeClock(int64_t start) : start_(start) {}
    int64_t localTicks() const override {
        const double t = (gameTime_ ? *gameTime_ : 0.0) + skipped_;
        return start_ + static_cast<int64_t>(t * 1e7);
    }
    void follow(const double* gameTime) { gameTime_ = gameTime; }
    // Moves the clock on without game time passing (a child who waits before the next tap).
    void advanceSeconds(double s) { skipped_ += s; }

  private:
    int64_t start_;
    const double* gameTime_ = nullptr;
    double skipped_ = 0.0;
};

// The calendar year (proleptic Gregorian) of a tick count.
int yearOfTicks(int64_t ticks);

}  // namespace tl
