#include "Menu/StatusLook.h"

#include <algorithm>

namespace {

// The sessions that count: coding-agent jobs not on their way out.
std::vector<const Job*> activeSessions(const std::vector<Job>& jobs)
{
    std::vector<const Job*> out;
    for (const Job& j : jobs)
        if (j.kind == Job::Kind::claude && j.phase != Job::Phase::leaving)
            out.push_back(&j);
    return out;
}

}  // namespace

std::optional<std::string> StatusLook::title(const std::vector<Job>& jobs, const std::optional<std::string>& focusLabel,
                                             std::int64_t workerless)
{
    if (focusLabel)
        return focusLabel;
    const auto active = activeSessions(jobs);
    std::int64_t waiting = 0;
    for (const Job* j : active)
        waiting += j->needsYou ? 1 : 0;
    const auto sessions = static_cast<std::int64_t>(active.size()) + std::max<std::int64_t>(workerless, 0);
    if (sessions < 2)
        return std::nullopt;
    if (waiting >= 1)
        return std::to_string(waiting) + " need" + (waiting == 1 ? "s" : "") + " you";
    return std::to_string(sessions) + " growing";
}

MenuLogo::State StatusLook::logo(const std::vector<Job>& jobs, double worldTime)
{
    const auto active = activeSessions(jobs);
    bool working = false;
    for (const Job* j : active) {
        if (j->needsYou)
            return MenuLogo::State::waiting;
        if (j->phase == Job::Phase::working && worldTime - j->lastToolTime < 90)
            working = true;
    }
    return working ? MenuLogo::State::working : MenuLogo::State::idle;
}

StatusLook::Gate::Change StatusLook::Gate::update(double now, const std::vector<Job>& jobs, double worldTime,
                                                  const std::optional<std::string>& focusLabel,
                                                  std::int64_t workerless)
{
    Change change;
    if (now - lastIconSwap_ > logoInterval) {
        const MenuLogo::State state = logo(jobs, worldTime);
        if (state != shown_) {
            shown_ = state;
            lastIconSwap_ = now;
            change.logo = state;
        }
    }
    auto text = title(jobs, focusLabel, workerless);
    if (text != lastTitle_) {
        lastTitle_ = text;
        change.title = std::move(text);
    }
    return change;
}
