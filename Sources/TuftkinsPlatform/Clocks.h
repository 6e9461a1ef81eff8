#pragma once
// The two clocks the application reads: the monotonic media clock for cadences
// and timeouts, the wall clock for the model's calendar, and the local time
// zone's offset from UTC at a wall-clock time.

#include <cstdint>
#include <optional>

class Clocks {
public:
    virtual ~Clocks() = default;
    // Seconds on a monotonic clock; only differences mean anything.
    virtual double media() const = 0;
    // Seconds since 1970 (UTC).
    virtual double wall() const = 0;
    // Seconds the local zone is ahead of UTC at `wall`, daylight saving included.
    virtual double utcOffset(double wall) const = 0;
};

class SystemClocks final : public Clocks {
public:
    double media() const override;
    double wall() const override;
    double utcOffset(double wall) const override;

private:
    // The tick asks for the offset many times a second, and the C library
    // looks it up in the zone's rules each time. Zones change their offsets
    // on whole minutes, so one lookup serves its whole minute.
    struct MinuteOffset {
        std::int64_t minute = 0;
        double offset = 0;
    };
    mutable std::optional<MinuteOffset> lastOffset_;
};

// The process's CPU time (user plus system), in seconds.
double processCPUSeconds();
