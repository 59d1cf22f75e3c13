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
    return kUnixEpochTicks + sinceEpoch100ns + static_cast<int64_t>(local.tm_gmtoff) * 10'000'000LL;
}

}  // namespace tl
