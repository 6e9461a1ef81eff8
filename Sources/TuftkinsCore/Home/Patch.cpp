// The vegetable patch on the nest hut: three plots that grow while watered,
// and the errand that sows, waters and harvests them.

#include "Home/HomeRules.h"

#include "Compact/TopStructures.h"
#include "Engine/World.h"

#include <algorithm>
#include <cmath>

using namespace HomeRules;

namespace {

std::optional<Surface> patchHut(const World& world)
{
    if (const auto spot = TopStructures::first(world, TopStructure::nestHut))
        return spot->surface;
    return std::nullopt;
}

Vec2 plotPoint(const Surface& hut, std::int64_t plot)
{
    return {hut.minX + 36 + 9 * static_cast<double>(plot), hut.y};
}

PatchPlot::Crop drawSeed(const std::vector<PatchPlot::Crop>& tin, SplitMix64& rng)
{
    return tin.empty() ? PatchPlot::Crop::carrot : tin[rng.pick(tin.size())];
}

}  // namespace

void World::updatePatch(double dt)
{
    const auto w = weather();
    const bool wet = w && isWet(w->sky);
    const auto hut = patchHut(*this);
    for (std::size_t i = 0; i < vegPatch.size(); ++i) {
        PatchPlot& plot = vegPatch[i];
        if (!plot.crop)
            continue;
        if (wet)
            plot.water = 1;
        plot.water = std::max(plot.water - dt / 1800, 0.0);
        if (plot.water <= 0 || plot.growth >= 1)
            continue;
        const double night = isNight ? 0.5 : 1;
        const bool bees = beesOut() || (!isNight && std::any_of(critters.begin(), critters.end(), [](const Critter& k) {
                              return k.kind == Critter::Kind::bee && !k.leaving;
                          }));
        plot.growth = std::min(plot.growth + night * dt / 2400 * (bees ? 1.3 : 1), 1.0);
        if (plot.growth >= 1 && !compact() && hut)
            homeEvents.push_back(HomeEvent::PatchRipe{plotPoint(*hut, static_cast<std::int64_t>(i))});
    }
}

std::optional<Vec2> World::patchSpot(std::int64_t plot) const
{
    if (compact())
        return std::nullopt;
    const auto hut = patchHut(*this);
    if (!hut)
        return std::nullopt;
    return plotPoint(*hut, plot);
}

bool World::sowPatchNow(bool ripe)
{
    if (compact() || !patchHut(*this))
        return false;
    for (PatchPlot& plot : vegPatch) {
        if (!plot.crop) {
            plot = PatchPlot{drawSeed(seedTin, rng), ripe ? 1.0 : 0.3, 0.8};
        } else if (ripe) {
            plot.growth = 1;
            plot.water = 0.8;
        }
    }
    nextPatchAt = 0;
    return true;
}

void World::patchChoices(Creature& c, const Brain::Add& add)
{
    if (compact() || !isFree(c) || !c.groundOwner || busy(c.activity) || c.mossTask || clock < nextPatchAt)
        return;
    const auto hut = patchHut(*this);
    if (!hut)
        return;
    const auto surface = supportingSurface(c);
    if (!surface || !sameScreen(c.pos, {hut->minX, hut->y}))
        return;
    const auto job = patchJob();
    if (!job)
        return;
    const bool onHut = surface->ownerID == hut->ownerID;
    if (!onHut && surface->kind != Surface::Kind::floor && surface->kind != Surface::Kind::windowTop)
        return;
    if (std::any_of(creatures.begin(), creatures.end(), [](const auto& d) {
            return d->mossTask && d->mossTask->kind.template as<MossTask::Kind::TendPatch>();
        }))
        return;
    add("tendPatch", job->weight + (onHut ? 1.5 : 0), [this, &c] { startPatch(c); });
}

void World::startPatch(Creature& c)
{
    const auto hut = patchHut(*this);
    const auto job = patchJob();
    if (compact() || !hut || !job)
        return;
    const double x = plotPoint(*hut, job->plot).x;
    nextPatchAt = clock + rng.range(40, 110);
    c.dropTies();
    c.mossTask = MossTask{MossTask::Kind::TendPatch{0}, false, 0, clock};
    if (c.groundOwner == hut->ownerID)
        walkFacing(c, x, 10);
    else
        startFloat(c, {x, hut->y}, Ride::dandelion);
}

void World::tendPatchDecide(Creature& c, MossTask& task, std::int64_t done, const Surface& on)
{
    const auto hut = patchHut(*this);
    const auto job = compact() || !hut || on.ownerID != hut->ownerID ? std::nullopt : patchJob();
    if (!job) {
        c.mossTask.reset();
        c.carrying.reset();
        c.idleVariant = "look";
        c.enter(Activity::idle, rng.range(1, 2.5));
        if (!compact() && hut && on.ownerID == hut->ownerID && done > 0)
            c.driftDown = !isNight && rng.halfOpen(0, 1) < 0.6;
        return;
    }
    const std::int64_t p = job->plot;
    PatchPlot& plot = vegPatch[static_cast<std::size_t>(p)];
    const double x = plotPoint(*hut, p).x;
    const double y0 = hut->y;

    if (!task.acting) {
        if (std::abs(c.pos.x - x) > 6 && clock - task.started < 25) {
            walkTo(c, x, 10);
            return;
        }
        c.mossTask->acting = true;
        c.facing = 1;
        if (plot.dry())
            c.carrying = "can";
        else
            c.carrying.reset();
        c.workPose = "crouch";
        c.enter(Activity::work, plot.ripe() ? 1.6 : 2.2);
        return;
    }

    if (plot.ripe()) {
        const PatchPlot::Crop crop = *plot.crop;
        const std::string what(rawValue(crop));
        plot = PatchPlot{};
        homeCare += 1;
        homeEvents.push_back(HomeEvent::Harvested{{x, y0 + 10}, c.id, what});
        c.carrying = what;
        if (houseStage() >= 2 && pantry <= 4 && rng.halfOpen(0, 1) < 0.35) {
            pantry += 1;
            homeEvents.push_back(HomeEvent::BeeBonus{{x, y0 + 18}});
        }
        const auto porch = homePorch();
        if (pantry <= 5 && porch) {
            c.mossTask = MossTask{MossTask::Kind::Stock{what}, false, 0, clock};
            const double px = porch->maxX - 12;
            if (porch->ownerID == hut->ownerID)
                walkTo(c, px, 10);
            else
                startFloat(c, {px, porch->y}, Ride::dandelion);
        } else {
            c.mossTask.reset();
            c.energy = std::min(c.energy + 0.2, 1.0);
            c.enter(Activity::react, c.animationLength(Activity::react));
        }
        return;
    }
    if (!plot.crop) {
        const PatchPlot::Crop seed = drawSeed(seedTin, rng);
        plot = PatchPlot{seed, 0.02, std::max(0.7, plot.water)};
        homeEvents.push_back(HomeEvent::Sowed{{x, y0 + 6}, c.id, std::string(rawValue(seed))});
    } else if (plot.dry()) {
        const double b = rainBarrel;
        if (b >= 0.05)
            rainBarrel -= 0.05;
        plot.water = 1;
        homeEvents.push_back(HomeEvent::PatchWatered{{x, y0 + 8}, c.id, b >= 0.05});
    }
    c.carrying.reset();
    if (done > 1 || !patchJob()) {
        c.mossTask.reset();
        c.enter(Activity::react, c.animationLength(Activity::react));
        c.driftDown = !isNight && rng.halfOpen(0, 1) < 0.6;
        return;
    }
    c.mossTask = MossTask{MossTask::Kind::TendPatch{done + 1}, false, 0, clock};
    c.enter(Activity::idle, 0.4);
}
