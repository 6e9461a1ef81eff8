#include "Engine/WindowRefresh.h"

#include "Engine/World.h"

bool WindowRefresh::anyBusy(const World& world)
{
    for (const auto& c : world.creatures) {
        if (c->groundOwner && *c->groundOwner >= 0)
            return true;
        if (c->activity == Activity::airborne)
            return true;
        if (c->job && c->job->windowID)
            return true;
    }
    return false;
}

double WindowRefresh::refreshInterval(double windowChangeAge, bool busy)
{
    if (windowChangeAge < fastWindow)
        return 1.0 / 60.0;
    return busy ? 0.1 : 0.35;
}
