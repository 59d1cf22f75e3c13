/*
 * Reads the system time as local ticks and finds the calendar year of a tick count.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <ctime>

namespace tl {

int64_t SystemClock::localTicks() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const int64_t sinceEpoch100ns = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    // tm_gmtoff is in seconds east of UTC: one hour ahead adds 3600 * 10,000,000 ticks.
    return kUnixEpochTicks + sinceEpoch100ns + static_cast<int64_t>(local.tm_gmtoff) * 10'000'000LL;
}

int yearOfTicks(int64_t ticks) {
    constexpr int64_t kTicksPerDay = 864'000'000'000LL;
    // Days since 1970-01-01, then the civil date of a day count (era arithmetic).
    int64_t z = (ticks - kUnixEpochTicks) / kTicksPerDay - ((ticks - kUnixEpochTicks) % kTicksPerDay < 0);
    // Moves day zero to 1 March of year 0, so a leap day falls at the end of its year. Eras are
    // then blocks of 400 years, or 146097 days.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they take the next number: 1970-01-01
    // gives era 4, yoe 369, month 1, hence 1970.
    return static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace tl
