// Moss lanterns hung under window tops on lantern evenings and taken down
// in the morning.

#include "Home/HomeRules.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>

using namespace HomeRules;

namespace {

constexpr std::size_t lanternLimit = 5;

bool hasErrand(const std::vector<std::shared_ptr<Creature>>& creatures, auto test)
{
    return std::any_of(creatures.begin(), creatures.end(),
                       [&](const auto& c) { return c->mossTask && test(*c->mossTask); });
}

}  // namespace

bool World::lanternEvening() const
{
    const std::int64_t hour = localHour(wallClock, utcOffset);
    return isNight && hour >= 17 && hour <= 23;
}

void World::updateLanterns()
{
    std::erase_if(mossLanterns, [&](const MossLantern& l) { return !windows.contains(l.windowID); });
    for (MossLantern& l : mossLanterns)
        l.lit = isNight;
    if (!isNight && localHour(wallClock, utcOffset) >= 12)
        mossLanterns.clear();
    for (const auto& c : creatures)
        if (c->carrying == "lantern" && !c->mossTask && !c->lanternUntil && c->activity != Activity::walk &&
            c->activity != Activity::react)
            c->carrying.reset();
}

std::optional<double> World::lanternPlace(const Surface& on, double nearX)
{
    if (on.maxX - on.minX < 80)
        return std::nullopt;
    std::vector<double> taken;
    for (const MossLantern& l : mossLanterns)
        if (const auto spot = lanternSpot(l); spot && std::abs(spot->pos.y - on.y) <= 2)
            taken.push_back(spot->pos.x);
    for (int i = 0; i < 8; ++i) {
        const double x = std::min(on.maxX - 24, std::max(on.minX + 24, nearX + rng.range(-180, 180)));
        if (std::all_of(taken.begin(), taken.end(), [&](double t) { return std::abs(x - t) >= 110; }))
            return x;
    }
    return std::nullopt;
}

void World::lanternChoices(Creature& c, const Brain::Add& add)
{
    if (compact() || !isFree(c) || !c.groundOwner || busy(c.activity) || c.mossTask)
        return;
    const auto surface = supportingSurface(c);
    if (!surface || surface->kind != Surface::Kind::windowTop || surface->ownerID < 0 ||
        !windows.contains(surface->ownerID))
        return;
    const Surface s = *surface;
    const Rect window = windows.at(s.ownerID);

    if (lanternEvening() && mossMinutes >= 5 && clock >= nextLanternAt && mossLanterns.size() <= 4 &&
        !hasErrand(creatures, [](const MossTask& t) { return t.kind.as<MossTask::Kind::Lantern>() != nullptr; })) {
        if (const auto x = lanternPlace(s, c.pos.x)) {
            const double offset = *x - window.x;
            add("hangLantern", mossLanterns.empty() ? 2.6 : 1.4, [this, &c, s, x = *x, offset] {
                nextLanternAt = clock + rng.range(25, 70);
                startMossTask(c, MossTask::Kind::Lantern{s.ownerID, offset}, x);
                c.carrying = "lantern";
            });
        }
    }

    const std::int64_t hour = localHour(wallClock, utcOffset);
    if (isNight || hour < 6 || hour > 11)
        return;
    const auto first = std::find_if(mossLanterns.begin(), mossLanterns.end(),
                                    [&](const MossLantern& l) { return l.windowID == s.ownerID; });
    if (first == mossLanterns.end())
        return;
    const auto spot = lanternSpot(*first);
    const std::int64_t id = first->id;
    if (!spot || !s.supports(spot->pos.x) || hasErrand(creatures, [id](const MossTask& t) {
            const auto* k = t.kind.as<MossTask::Kind::Unlantern>();
            return k && k->id == id;
        }))
        return;
    const double x = spot->pos.x - 10;
    add("takeLantern", 1.6, [this, &c, id, x] { startMossTask(c, MossTask::Kind::Unlantern{id}, x); });
}

bool World::hangLanternNow()
{
    std::vector<std::shared_ptr<Creature>> order = creatures;
    rng.shuffle(order);
    for (const auto& c : order) {
        if (!isFree(*c) || !c->groundOwner || inMotion(c->activity) || c->mossTask)
            continue;
        const auto s = supportingSurface(*c);
        if (!s || s->kind != Surface::Kind::windowTop || s->ownerID < 0 || !windows.contains(s->ownerID))
            continue;
        const auto x = lanternPlace(*s, c->pos.x);
        if (!x)
            continue;
        startMossTask(*c, MossTask::Kind::Lantern{s->ownerID, *x - windows.at(s->ownerID).x}, *x);
        c->carrying = "lantern";
        return true;
    }
    return false;
}

void World::lanternDecide(Creature& c, MossTask& task, std::int64_t window, double offset, const Surface& on)
{
    const auto w = windows.find(window);
    if (w == windows.end() || on.ownerID != window) {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.3);
        return;
    }
    const double x = w->second.x + offset;
    if (!task.acting) {
        const double d = x - 10;
        if (std::abs(c.pos.x - d) > 6 && clock - task.started < 20) {
            walkTo(c, d, 12);
        } else {
            c.mossTask->acting = true;
            c.facing = 1;
            c.workPose = "crouch";
            c.enter(Activity::work, 1.8);
        }
        return;
    }
    c.mossTask.reset();
    if (mossLanterns.size() < lanternLimit && on.supports(x)) {
        nextLanternID += 1;
        mossLanterns.push_back(MossLantern{nextLanternID, window, offset, true});
        homeEvents.push_back(HomeEvent::LanternHung{{x, w->second.y + w->second.h + 14}, c.id});
        c.idleVariant = "look";
        c.enter(Activity::idle, rng.range(2, 4));
    } else {
        c.enter(Activity::idle, 0.4);
    }
}

void World::unlanternDecide(Creature& c, MossTask& task, std::int64_t id, const Surface& on)
{
    const auto it =
        std::find_if(mossLanterns.begin(), mossLanterns.end(), [id](const MossLantern& l) { return l.id == id; });
    const auto spot = it == mossLanterns.end() ? std::nullopt : lanternSpot(*it);
    if (!spot || it->windowID != on.ownerID) {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.3);
        return;
    }
    if (!task.acting) {
        const double d = spot->pos.x - 10;
        if (std::abs(c.pos.x - d) > 6 && clock - task.started < 20) {
            walkTo(c, d, 12);
        } else {
            c.mossTask->acting = true;
            c.facing = 1;
            c.workPose = "crouch";
            c.enter(Activity::work, 1.4);
        }
        return;
    }
    c.mossTask.reset();
    std::erase_if(mossLanterns, [id](const MossLantern& l) { return l.id == id; });
    homeEvents.push_back(HomeEvent::LanternTaken{{spot->pos.x, spot->pos.y + 10}, c.id});
    c.enter(Activity::react, c.animationLength(Activity::react));
}
