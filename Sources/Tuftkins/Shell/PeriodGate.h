#pragma once
// A duty of the once-a-second housekeeping that runs once per period of media
// time. Runs come 1 to 1.5 s apart, and at low frame rates later still, so a
// duty keyed to exact clock seconds would miss whole periods; this gate fires
// on the first run at or after each period's end instead, and keeps to its
// beat (a late run does not push the next one back). After a stall longer
// than a period it fires once, not once per missed period.

#include <optional>

class PeriodGate {
public:
    explicit PeriodGate(double period) : period_(period) {}

    // Whether the duty runs now. The first look only starts the count.
    bool due(double now)
    {
        if (!next_) {
            next_ = now + period_;
            return false;
        }
        if (now < *next_)
            return false;
        *next_ += period_;
        if (*next_ <= now)
            next_ = now + period_;
        return true;
    }

    double period() const { return period_; }

private:
    double period_;
    std::optional<double> next_;
};
