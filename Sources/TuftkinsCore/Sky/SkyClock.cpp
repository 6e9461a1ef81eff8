#include "Sky/SkyClock.h"

#include <cmath>

namespace SkyClock {

namespace {
double localSeconds(double wall, double utcOffset) { return std::floor(wall + utcOffset); }
}  // namespace

std::int64_t localMonth(double wall, double utcOffset)
{
    // Days since 1970 to a civil date (proleptic Gregorian), month only.
    const auto days = static_cast<std::int64_t>(std::floor(localSeconds(wall, utcOffset) / 86400));
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    return mp < 10 ? mp + 3 : mp - 9;
}

std::int64_t localHour(double wall, double utcOffset)
{
    double seconds = std::fmod(localSeconds(wall, utcOffset), 86400.0);
    if (seconds < 0)
        seconds += 86400;
    return static_cast<std::int64_t>(seconds / 3600);
}

std::int64_t month(std::optional<SeasonOverride>& override, double wall, double utcOffset)
{
    if (override && wall < override->until)
        return override->month;
    override.reset();
    return localMonth(wall, utcOffset);
}

bool night(std::optional<NightOverride>& override, double wall, double utcOffset)
{
    if (override && wall < override->until)
        return override->night;
    override.reset();
    const std::int64_t hour = localHour(wall, utcOffset);
    return hour < 6 || hour >= 19;
}

}  // namespace SkyClock
