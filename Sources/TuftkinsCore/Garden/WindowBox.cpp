// The window box of a job: growth and rain, the seed draw with its wishes, the
// worker's chores, the user's help and the mystery poke.

#include "Garden/Garden.h"

#include "Engine/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Weights of the tier draw, walked as a running sum: the first band (tier 4
// for an empty box, else 3), then tiers 3, 2 and 1; the rest is tier 0.
constexpr std::array<double, 4> boostedWeights = {0.03, 0.06, 0.16, 0.36};
constexpr std::array<double, 4> normalWeights = {0.012, 0.03, 0.09, 0.30};

void acted(Job& job, GardenAction action)
{
    job.garden.lastAction = std::move(action);
    job.beats += 1;
}

std::optional<Plant>& slotAt(GardenBox& box, std::int64_t i)
{
    return box.plants[static_cast<std::size_t>(i)];
}

}  // namespace

void World::growGarden(Job& job, double dt, bool tending)
{
    double speed = (job.isHobby() && !userActive) ? 0.12 : 1.0;
    if (calm)
        speed *= 1.6;
    const double rate = speed * (tending ? 1.0 : 0.5);
    // A coding session's plants wait just short of bloom until it is done.
    const double cap = job.isHobby() ? 1.0 : 0.95;

    GardenBox& box = job.garden;
    for (auto [i, end] = box.activeSlotRange(); i < end; ++i) {
        std::optional<Plant>& slot = slotAt(box, i);
        if (!slot)
            continue;
        Plant p = *slot;
        const double g = p.growth;
        p.water = std::max(0.0, p.water - dt / (userActive ? 80.0 : 400.0));
        if (g < 1) {
            const double grown = g + (p.bug ? 0.4 : 1.0) * dt / growTime(p.kind) * rate * (p.water > 0.12 ? 1.0 : 0.25);
            // The cap stops growth; it never takes back what a nudge gave.
            p.growth = std::min(grown, std::max(cap, g));
        }
        if (!p.bug && p.kind != PlantKind::flytrap && p.growth > 0.25 && p.growth < 1 && userActive) {
            if (rng.halfOpen(0, 1) < 0.006 * dt) {
                p.bug = true;
                p.bugSince = clock;
            }
        }
        if (g < 1 && p.growth >= 1) {
            box.bloomed.push_back(p);
            acted(job, GardenAction::Bloom{i});
        }
        *slot = p;
    }

    if (userActive && rng.halfOpen(0, 1) < dt / 700 && !box.planted().empty() && !box.allBloomed())
        rainOn(job);
}

void World::rainOn(Job& job)
{
    GardenBox& box = job.garden;
    for (std::int64_t i : box.activeSlots()) {
        std::optional<Plant>& slot = slotAt(box, i);
        if (!slot)
            continue;
        slot->water = 1;
        if (slot->growth < 0.95)
            slot->growth += 0.03;
    }
    acted(job, GardenAction::Rain{});
}

Plant World::pickSeed(bool boost, bool emptyBox)
{
    std::int64_t tier = 0;
    if (wishes >= 1) {
        wishes -= 1;
        tier = 3;
        if (emptyBox && rng.halfOpen(0, 1) < 0.45)
            tier = 4;
    } else {
        const auto& w = boost ? boostedWeights : normalWeights;
        const double r = rng.range(0, 1);
        if (r < w[0])
            tier = emptyBox ? 4 : 3;
        else if (r < w[0] + w[1])
            tier = 3;
        else if (r < w[0] + w[1] + w[2])
            tier = 2;
        else if (r < w[0] + w[1] + w[2] + w[3])
            tier = 1;
    }

    std::vector<PlantKind> candidates;
    for (PlantKind kind : allPlantKinds) {
        if (rarity(kind) != tier)
            continue;
        if (const auto months = season(kind); months && !months->contains(month))
            continue;
        if (nightOnly(kind) && !isNight)
            continue;
        candidates.push_back(kind);
    }
    PlantKind kind = candidates.empty() ? PlantKind::tulip : candidates[rng.next() % candidates.size()];
    if (tier == 4 && month >= 9 && month <= 11 && rng.halfOpen(0, 1) < 0.6)
        kind = PlantKind::giantPumpkin;
    const bool golden = rng.halfOpen(0, 1) < (boost ? 0.04 : 0.025);
    return Plant{.kind = kind, .golden = golden};
}

void World::makeWish()
{
    wishes = std::min<std::int64_t>(wishes + 1, 3);
}

bool World::doGardenChore(Job& job)
{
    GardenBox& box = job.garden;
    const bool boost = calm || job.kind == Job::Kind::claude;

    // Sow: an empty slot comes before everything else.
    if (!box.giant()) {
        for (std::int64_t i = 0; i < GardenBox::slots; ++i) {
            if (slotAt(box, i))
                continue;
            const bool emptyBox =
                std::none_of(box.plants.begin(), box.plants.end(), [](const auto& p) { return p.has_value(); });
            const Plant p = pickSeed(boost, emptyBox);
            std::int64_t slot = i;
            if (isGiant(p.kind)) {
                box.plants = {std::nullopt, p, std::nullopt};
                slot = 1;
            } else {
                slotAt(box, i) = p;
            }
            acted(job, GardenAction::Plant{slot});
            return true;
        }
    }

    // Snap: the first grown flytrap eats a bug next to it.
    for (std::int64_t f = 0; f < GardenBox::slots; ++f) {
        const auto& trap = slotAt(box, f);
        if (!trap || trap->kind != PlantKind::flytrap || trap->growth < 0.6)
            continue;
        for (std::int64_t j = 0; j < GardenBox::slots; ++j) {
            auto& victim = slotAt(box, j);
            if (victim && victim->bug && std::abs(j - f) == 1) {
                victim->bug = false;
                acted(job, GardenAction::Snap{f, j});
                return true;
            }
        }
        break;
    }

    // Shoo a bug that has sat long enough to be noticed.
    for (std::int64_t i : box.activeSlots()) {
        auto& p = slotAt(box, i);
        if (!p || !p->bug || !(clock - p->bugSince > 6))
            continue;
        p->bug = false;
        if (rng.halfOpen(0, 1) < 0.3)
            acted(job, GardenAction::Ladybug{i});
        else
            acted(job, GardenAction::Shoo{i});
        return true;
    }

    // Water the driest thirsty plant still growing.
    std::optional<std::int64_t> driest;
    for (std::int64_t i : box.activeSlots()) {
        const auto& p = slotAt(box, i);
        if (p && p->water < 0.45 && p->growth < 1 && (!driest || p->water < slotAt(box, *driest)->water))
            driest = i;
    }
    if (driest) {
        slotAt(box, *driest)->water = 1;
        acted(job, GardenAction::Water{*driest});
        return true;
    }

    // Weed a random growing plant, about every other time.
    std::vector<std::int64_t> growing;
    for (std::int64_t i : box.activeSlots())
        if (const auto& p = slotAt(box, i); p && p->growth < 1)
            growing.push_back(i);
    if (growing.empty())
        return false;
    const std::int64_t slot = growing[rng.pick(growing.size())];
    if (rng.halfOpen(0, 1) >= 0.5)
        return false;
    slotAt(box, slot)->growth += 0.02;
    acted(job, GardenAction::Weed{slot});
    return true;
}

std::optional<GardenAction> World::helpGarden(std::int64_t workerID)
{
    Creature* c = nullptr;
    for (const auto& each : creatures)
        if (each->id == workerID) {
            c = each.get();
            break;
        }
    if (!c || !c->job || c->job->phase != Job::Phase::working)
        return std::nullopt;
    Job& job = *c->job;
    GardenBox& box = job.garden;

    std::optional<GardenAction> act;
    for (std::int64_t i : box.activeSlots())
        if (auto& p = slotAt(box, i); p && p->bug) {
            p->bug = false;
            act = GardenAction::Shoo{i};
            break;
        }
    if (!act) {
        std::optional<std::int64_t> driest;
        for (std::int64_t i : box.activeSlots()) {
            const auto& p = slotAt(box, i);
            if (p && p->growth < 1 && (!driest || p->water < slotAt(box, *driest)->water))
                driest = i;
        }
        if (!driest)
            return std::nullopt;
        auto& p = slotAt(box, *driest);
        p->water = 1;
        p->growth += 0.04;
        act = GardenAction::Water{*driest};
    }
    acted(job, *act);

    if (c->groundOwner && !inMotion(c->activity) && !c->isDozingAtWork()) {
        c->enter(Activity::pet, 1.2);
        events.push_back(WorldEvent::Petted{c->id});
    }
    return act;
}

void World::countPokeForMystery(Creature& c)
{
    if (!c.job || c.job->phase != Job::Phase::working) {
        c.pokeStreak = 0;
        return;
    }
    if (clock - c.lastPoke > 1.2)
        c.pokeStreak = 0;
    c.lastPoke = clock;
    c.pokeStreak += 1;
    if (c.pokeStreak < 5)
        return;
    c.pokeStreak = 0;

    Job& job = *c.job;
    GardenBox& box = job.garden;
    std::optional<std::int64_t> target;
    if (!box.giant()) {
        double least = 0;
        for (std::int64_t i = 0; i < GardenBox::slots; ++i) {
            const auto& p = slotAt(box, i);
            const double growth = p ? p->growth : 0;
            if (p && growth >= 0.3)
                continue;
            if (!target || growth < least) {
                target = i;
                least = growth;
            }
        }
    }
    if (target) {
        // The wish is spent on this very seed, which makes it epic.
        wishes += 1;
        slotAt(box, *target) = pickSeed(true, false);
        job.garden.lastAction = GardenAction::Mystery{*target};
    } else {
        wishes = std::min<std::int64_t>(wishes + 1, 3);
        job.garden.lastAction = GardenAction::Mystery{1};
    }
    job.beats += 1;
    c.enter(Activity::react, c.animationLength(Activity::react) + 0.2);
    events.push_back(WorldEvent::Alert{c.id});
}
