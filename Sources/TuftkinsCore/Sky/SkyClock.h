#pragma once
// The month and night the world sees: the local calendar and clock, unless
// the control interface set an override that has not run out yet.

#include <cstdint>
#include <optional>

namespace SkyClock {

struct SeasonOverride {
    std::int64_t month = 1;
    double until = 0;  // wall clock, seconds since 1970
};

struct NightOverride {
    bool night = false;
    double until = 0;  // wall clock, seconds since 1970
};

// Month 1 to 12 and hour 0 to 23 of the local calendar at `wall` (seconds
// since 1970), `utcOffset` seconds ahead of UTC.
std::int64_t localMonth(double wall, double utcOffset);
std::int64_t localHour(double wall, double utcOffset);

// The override's month while it lasts; otherwise the calendar's, and the
// spent override is cleared.
std::int64_t month(std::optional<SeasonOverride>& override, double wall, double utcOffset);
// The override's night while it lasts; otherwise night from 19:00 to 06:00,
// and the spent override is cleared.
bool night(std::optional<NightOverride>& override, double wall, double utcOffset);

}  // namespace SkyClock
