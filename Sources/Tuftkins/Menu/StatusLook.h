#pragma once
// The status item's look: which logo it shows and the short title beside it,
// derived once a second from the coding-agent sessions of the troupe and the
// focus timer. The logo changes at most every 2.5 s so it does not flicker.

#include "MenuLogo.h"
#include "Work/Work.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace StatusLook {

// " 2 need you" style text without its leading space; none below two sessions.
// The focus timer's label, while one runs, wins. `workerless` sessions go on
// without a worker (every creature works for another) and count all the same.
std::optional<std::string> title(const std::vector<Job>& jobs, const std::optional<std::string>& focusLabel,
                                 std::int64_t workerless = 0);
// Waiting when a session needs the user; working when one called a tool in
// the last 90 s of world time; else idle.
MenuLogo::State logo(const std::vector<Job>& jobs, double worldTime);

// What the item shows now and when its logo last changed.
class Gate {
public:
    static constexpr double logoInterval = 2.5;

    struct Change {
        std::optional<MenuLogo::State> logo;
        // Set when the title changed: the new title (none: no title).
        std::optional<std::optional<std::string>> title;
    };
    // One housekeeping pass at media time `now`.
    Change update(double now, const std::vector<Job>& jobs, double worldTime,
                  const std::optional<std::string>& focusLabel, std::int64_t workerless = 0);

    MenuLogo::State shown() const { return shown_; }
    const std::optional<std::string>& lastTitle() const { return lastTitle_; }

private:
    MenuLogo::State shown_ = MenuLogo::State::idle;
    double lastIconSwap_ = 0;
    std::optional<std::string> lastTitle_;
};

}  // namespace StatusLook
