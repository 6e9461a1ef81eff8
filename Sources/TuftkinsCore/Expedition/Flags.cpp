// Summit flags: planted where a summit expedition ends, carried along with
// their windows, lost with them, and faded after half an hour.

#include "Engine/World.h"

#include <algorithm>

namespace {
constexpr std::size_t maxFlags = 6;
}  // namespace

void World::plantFlag(Creature& c, const Surface& on)
{
    nextFlagID += 1;
    Flag flag{.id = nextFlagID,
              .pos = {c.pos.x + 14 * c.facing, on.y},
              .windowID = std::nullopt,
              .offsetX = 0,
              .owner = c.species.id,
              .plantedAt = clock};
    if (on.ownerID >= 0) {
        flag.windowID = on.ownerID;
        if (const auto w = windows.find(on.ownerID); w != windows.end())
            flag.offsetX = flag.pos.x - w->second.x;
    }
    flags.push_back(flag);
    // The oldest quietly makes room.
    if (flags.size() > maxFlags)
        flags.erase(flags.begin());
    expeditionEvents.push_back(ExpeditionEvent::Summit{c.id, flag.id});

    c.expedition.reset();
    c.targetX.reset();
    c.enter(Activity::wave, 2.2);
    events.push_back(WorldEvent::Special{c.id, "sparkle"});
}

void World::updateFlags()
{
    const auto expired = [this](const Flag& f) { return clock - f.plantedAt > Flag::lifetime; };
    for (const Flag& f : flags)
        if (expired(f))
            expeditionEvents.push_back(ExpeditionEvent::FlagLost{f.id});
    std::erase_if(flags, expired);
}

void World::validateFlags()
{
    std::vector<Flag> kept;
    kept.reserve(flags.size());
    for (Flag f : flags) {
        if (!f.windowID) {
            kept.push_back(f);
            continue;
        }
        const auto w = windows.find(*f.windowID);
        if (w != windows.end()) {
            const double x = w->second.x + f.offsetX;
            const bool onTop = std::any_of(builtSurfaces.begin(), builtSurfaces.end(), [&](const Surface& s) {
                return s.ownerID == *f.windowID && s.kind == Surface::Kind::windowTop && s.supports(x);
            });
            if (onTop) {
                f.pos = {x, w->second.y + w->second.h};
                kept.push_back(f);
                continue;
            }
        }
        expeditionEvents.push_back(ExpeditionEvent::FlagLost{f.id});
    }
    flags = std::move(kept);
}
