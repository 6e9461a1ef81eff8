#include "FrameTimer.h"

#include <QTimer>

#include <cmath>

namespace {

class QtFrameTimer final : public FrameTimer {
public:
    explicit QtFrameTimer(std::function<void()> fire) : fire_(std::move(fire))
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (fire_)
                fire_();
        });
    }

    void start(double interval, double tolerance) override
    {
        // A coarse timer may drift by 5% of its interval, within the allowed
        // tolerance, and lets the system batch wake-ups.
        timer_.setTimerType(tolerance >= 0.05 * interval ? Qt::CoarseTimer : Qt::PreciseTimer);
        timer_.start(std::max(1, static_cast<int>(std::lround(interval * 1000))));
    }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

}  // namespace

std::unique_ptr<FrameTimer> makeQtFrameTimer(std::function<void()> fire)
{
    return std::make_unique<QtFrameTimer>(std::move(fire));
}
