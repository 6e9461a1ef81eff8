#include "Sky/Seasons.h"

#include "Compact/TopStructures.h"

#include "Engine/Brain.h"
#include "Engine/World.h"

#include <algorithm>
#include <cmath>

namespace {
// The nest hut on a window top, present only outside compact mode.
std::optional<Surface> nestHut(const World& world)
{
    if (world.compact())
        return std::nullopt;
    if (const auto spot = TopStructures::first(world, TopStructure::nestHut))
        return spot->surface;
    return std::nullopt;
}

bool seasonBusy(Activity a)
{
    return a == Activity::airborne || a == Activity::dragged || a == Activity::fly || a == Activity::float_ ||
           a == Activity::sleep || a == Activity::yawn;
}

bool snowingNow(const World& world)
{
    const auto weather = world.weather();
    return weather && weather->sky == Sky::snow;
}
}  // namespace

double nextPorchLeaves(double leaves, std::int64_t month, double dt)
{
    if (month >= 9 && month <= 11)
        return std::min(1.0, leaves + dt / 1500);
    return std::max(0.0, leaves - dt / 3000);
}

double nextRoofSnow(double snow, std::int64_t month, bool snowing, double dt)
{
    if (snowing)
        return std::min(1.0, snow + dt / 500);
    if (month == 12 || month == 1 || month == 2)
        return std::min(1.0, snow + dt / 2400);
    return std::max(0.0, snow - dt / 1200);
}

void World::updateSeasons(double dt)
{
    if (!nestHut(*this))
        return;
    porchLeaves = nextPorchLeaves(porchLeaves, month, dt);
    roofSnow = nextRoofSnow(roofSnow, month, snowingNow(*this), dt);
}

void World::updateJar()
{
    if (fireflyJar < 1 || isNight)
        return;
    double seconds = std::fmod(utcOffset + wallClock, 86400.0);
    if (seconds < 0)
        seconds += 86400;
    const auto hour = static_cast<std::int64_t>(std::floor(seconds / 3600));
    const auto spot = jarSpot();
    if ((hour >= 5 && hour <= 11) || !spot) {
        if (spot)
            homeEvents.push_back(HomeEvent::JarReleased{*spot, fireflyJar});
        fireflyJar = 0;
    }
}

bool World::jarFirefly(Vec2 from)
{
    const auto spot = jarSpot();
    if (!isNight || fireflyJar > jarMax - 1 || !spot || !sameScreen(from, *spot))
        return false;
    fireflyJar += 1;
    homeEvents.push_back(HomeEvent::JarCaught{*spot});
    return true;
}

void World::seasonChoices(Creature& c, const Brain::Add& add)
{
    if (compact() || !isFree(c) || !c.groundOwner || seasonBusy(c.activity) || c.mossTask || clock < nextSweepAt)
        return;
    const auto hut = nestHut(*this);
    if (!hut)
        return;
    const double level = std::max(porchLeaves, roofSnow);
    if (level < 0.45)
        return;
    const auto support = supportingSurface(c);
    if (!support || !sameScreen(c.pos, {hut->minX, hut->y}))
        return;
    const bool onHut = support->ownerID == hut->ownerID;
    if (!onHut && support->kind != Surface::Kind::floor && support->kind != Surface::Kind::windowTop)
        return;
    if (snowingNow(*this))
        return;
    const bool someoneSweeps = std::any_of(creatures.begin(), creatures.end(), [](const auto& o) {
        return o->mossTask && o->mossTask->kind.template as<MossTask::Kind::Sweep>();
    });
    if (someoneSweeps)
        return;
    const std::int64_t me = c.id;
    add("sweepPorch", level + 0.8 + (onHut ? 1.5 : 0), [this, me] {
        if (Creature* who = creature(me))
            startSweep(*who);
    });
}

void World::skyChoices(Creature& c, const Brain::Add& add)
{
    if (!isFree(c) || !c.groundOwner || seasonBusy(c.activity) || c.mossTask)
        return;
    const auto support = supportingSurface(c);
    if (!support)
        return;
    const std::int64_t ground = *c.groundOwner;
    const auto structures = topStructures();
    const bool atHome = ground == OwnerRange::notchPorch ||
                        std::any_of(structures.begin(), structures.end(),
                                    [ground](const TopStructureSpot& spot) { return spot.surface.ownerID == ground; });
    const std::int64_t me = c.id;
    // Stargazing needs the creature at home, shelter needs it away: the two
    // never come together.
    if (stargazing() && atHome && clock >= nextStargazeAt)
        add("stargaze", 2.2, [this, me] {
            Creature* who = creature(me);
            if (!who)
                return;
            nextStargazeAt = clock + rng.range(20, 60);
            who->idleVariant = "look";
            who->enter(Activity::idle, rng.range(15, 35));
        });
    const auto w = weather();
    const auto hut = nestHut(*this);
    if (w && isWet(w->sky) && !atHome && !compact() && hut &&
        (support->kind == Surface::Kind::floor || support->kind == Surface::Kind::windowTop) &&
        sameScreen(c.pos, {hut->minX, hut->y}))
        add("shelter", 1.2, [this, me, target = Vec2{hut->minX + 24, hut->y}] {
            if (Creature* who = creature(me))
                startFloat(*who, target, Ride::umbrella);
        });
}

void World::startSweep(Creature& c)
{
    const auto hut = nestHut(*this);
    if (!hut)
        return;
    nextSweepAt = clock + rng.range(60, 160);
    c.dropTies();
    c.social = SocialMode::none;
    c.mossTask = MossTask{MossTask::Kind::Sweep{}, false, 0, clock};
    const double target = hut->minX + 70;
    if (c.groundOwner == hut->ownerID) {
        c.targetX = target;
        c.facing = target > c.pos.x ? 1 : -1;
        c.enter(Activity::walk, 10);
    } else {
        startFloat(c, {target, hut->y}, Ride::dandelion);
    }
}

void World::sweepDecide(Creature& c, MossTask& task, const Surface& on)
{
    const auto hut = nestHut(*this);
    if (!hut || on.ownerID != hut->ownerID) {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.4);
        return;
    }
    if (task.acting) {
        c.mossTask.reset();
        c.carrying.reset();
        const bool snow = roofSnow > porchLeaves;
        porchLeaves = 0;
        roofSnow = 0;
        homeCare += 1;
        homeEvents.push_back(HomeEvent::Swept{{hut->minX + 50, hut->y + 10}, c.id, snow});
        c.enter(Activity::react, c.animationLength(Activity::react));
        c.driftDown = isNight ? false : rng.halfOpen(0, 1) < 0.6;
        return;
    }
    const double target = hut->minX + 70;
    if (std::abs(c.pos.x - target) > 6 && clock - task.started < 25) {
        c.targetX = target;
        c.enter(Activity::walk, 10);
        return;
    }
    task.acting = true;
    c.mossTask = task;
    c.carrying = "broom";
    c.workPose = "crouch";
    c.enter(Activity::work, 3);
}

namespace {
// A pile of 0 to 1 as the picture's level 0 to 3.
std::int64_t pileLevel(double amount)
{
    return amount < 0.15 ? 0 : amount < 0.45 ? 1 : amount < 0.8 ? 2 : 3;
}
}  // namespace

std::int64_t World::leafLevel() const
{
    return pileLevel(porchLeaves);
}

std::int64_t World::snowLevel() const
{
    return pileLevel(roofSnow);
}

std::optional<Vec2> World::jarSpot() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    return Vec2{porch->maxX - 29, porch->y + 22};
}

bool World::hasHive() const
{
    return nestHut(*this) && houseStage() >= 2;
}

bool World::beesOut() const
{
    if (!hasHive() || isNight)
        return false;
    const auto w = weather();
    return !w || (!isWet(w->sky) && w->sky != Sky::snow);
}

std::optional<Vec2> World::hiveSpot() const
{
    const auto hut = nestHut(*this);
    if (!hut || houseStage() < 2)
        return std::nullopt;
    return Vec2{hut->minX - 6, hut->y + 40};
}

PatchPlot::Crop World::friendCrop(std::string_view friendName)
{
    // 32-bit FNV-1a of the name's bytes, so a friend always brings the same crop.
    std::uint32_t h = 2166136261u;
    for (unsigned char byte : friendName) {
        h ^= byte;
        h *= 16777619u;
    }
    switch (h % 3) {
    case 0: return PatchPlot::Crop::strawberry;
    case 1: return PatchPlot::Crop::pumpkin;
    default: return PatchPlot::Crop::tomato;
    }
}

bool World::receiveSeeds(PatchPlot::Crop crop, std::optional<std::int64_t> by)
{
    if (std::find(seedTin.begin(), seedTin.end(), crop) != seedTin.end())
        return false;
    seedTin.push_back(crop);
    homeEvents.push_back(HomeEvent::SeedGift{by, std::string(rawValue(crop))});
    if (std::any_of(vegPatch.begin(), vegPatch.end(), [](const PatchPlot& p) { return !p.crop; }))
        nextPatchAt = std::min(nextPatchAt, clock + 20);
    return true;
}

std::optional<PatchPlot::Crop> World::newFriendCrop() const
{
    for (const PatchPlot::Crop crop : PatchPlot::friendCrops)
        if (std::find(seedTin.begin(), seedTin.end(), crop) == seedTin.end())
            return crop;
    return std::nullopt;
}

std::string World::seedTinSaved() const
{
    std::string text;
    for (std::size_t i = 0; i < seedTin.size(); ++i) {
        if (i > 0)
            text += ',';
        text += rawValue(seedTin[i]);
    }
    return text;
}

void World::setSeedTinSaved(const std::string& text)
{
    // The home crops always lead the tin; the friends' crops follow in the
    // stored order. The tin never holds a crop twice, so a repeat in the
    // stored text is dropped rather than kept for ever.
    std::vector<PatchPlot::Crop> tin(PatchPlot::homeCrops.begin(), PatchPlot::homeCrops.end());
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (const auto crop = parseCrop(std::string_view(text).substr(start, end - start)))
            if (std::find(tin.begin(), tin.end(), *crop) == tin.end())
                tin.push_back(*crop);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    seedTin = std::move(tin);
}
