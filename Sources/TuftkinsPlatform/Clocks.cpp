#include "Clocks.h"

#include <cmath>
#include <ctime>
#include <sys/resource.h>

double SystemClocks::media() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double SystemClocks::wall() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double SystemClocks::utcOffset(double wall) const
{
    if (!std::isfinite(wall))
        return 0;
    const std::time_t t = static_cast<std::time_t>(std::floor(wall));
    const auto minute = static_cast<std::int64_t>(std::floor(wall / 60));
    if (lastOffset_ && lastOffset_->minute == minute)
        return lastOffset_->offset;
    std::tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    lastOffset_ = MinuteOffset{minute, static_cast<double>(local.tm_gmtoff)};
    return lastOffset_->offset;
}

double processCPUSeconds()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    const auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
