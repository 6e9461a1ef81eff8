#pragma once
// The two clocks the application reads: the monotonic media clock for cadences
// and timeouts, the wall clock for the model's calendar, and the local time
// zone's offset from UTC at a wall-clock time.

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
};

// The process's CPU time (user plus system), in seconds.
double processCPUSeconds();
