// The time of day from the system clock: hours, minutes, seconds and hundredths.
#include "platform/local_time.h"

#include <chrono>
#include <ctime>

namespace plat {

TimeOfDay local_time_of_day() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>((ms % 1000) / 10)};
}

}  // namespace plat
