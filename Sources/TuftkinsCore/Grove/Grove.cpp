#include "Grove/Grove.h"

#include "Engine/World.h"

#include <algorithm>
#include <utility>

namespace {

struct GroveKindInfo {
    std::string_view raw;
    std::string_view name;
    std::string_view power;
    double cost;
    bool brief;
};

// In tag order.
constexpr std::array<GroveKindInfo, 8> groveKindInfo{{
    {"sunberry", "Sunberry", "berries that put a spring back in tired Tuftkins", 1.0, false},
    {"bouncecap", "Bouncecap", "a trampoline cap", 1.0, false},
    {"lanternbloom", "Lanternbloom", "a night light Tuftkins gather around", 1.2, false},
    {"skyvine", "Skyvine", "a beanstalk ladder up the side of the screen", 1.4, false},
    {"snapjaw", "Snapjaw", "snaps at passers-by, and catches fireflies at night to feed the grove", 1.2, false},
    {"wishwillow", "Wishwillow", "a wish a day from level 3", 1.6, false},
    {"leafpile", "Leaf pile", "a pile of leaves to dive into", 1.0, true},
    {"puffball", "Dandelion clock", "a dandelion clock to blow", 1.0, true},
}};

const GroveKindInfo& info(GroveKind kind) { return groveKindInfo[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view rawValue(GroveKind kind) { return info(kind).raw; }

std::optional<GroveKind> parseGroveKind(std::string_view raw)
{
    for (GroveKind kind : allGroveKinds)
        if (info(kind).raw == raw)
            return kind;
    return std::nullopt;
}

std::string_view name(GroveKind kind) { return info(kind).name; }
std::string_view power(GroveKind kind) { return info(kind).power; }
double cost(GroveKind kind) { return info(kind).cost; }
bool isBrief(GroveKind kind) { return info(kind).brief; }

std::optional<std::int64_t> Grove::plant(GroveKind kind) const
{
    auto it = std::find_if(plants.begin(), plants.end(), [&](const GrovePlant& p) { return p.kind == kind; });
    if (it == plants.end())
        return std::nullopt;
    return static_cast<std::int64_t>(it - plants.begin());
}

// ---- Event queues ----

std::vector<GroveEvent> World::drainGroveEvents() { return std::exchange(groveEvents, {}); }

// ---- Grove: record, layout, feeding, corner plant ----

void World::loadGrove(std::shared_ptr<Grove> loaded)
{
    grove = loaded ? std::move(loaded) : std::make_shared<Grove>();
    // Migrating old records, laying out the village, opening plots and
    // rebuilding the grove's surfaces come with the grove's layout.
}

// seam(grove): nothing grows until the grove's feeding is built.
std::vector<std::int64_t> World::feedGrove(double)
{
    return {};
}

// seam(grove): nothing to do until the corner rotation and the snapjaw are built.
void World::updateGrove(double) {}

// seam(grove): no wishes until the wishwillow is built.
void World::checkWishwillow(std::int64_t) {}

// seam(grove): nothing grows until the grove's feeding is built.
void World::groveHarvestBonus() {}

// seam(grove): the grove offers no ledges until its layout is built.
void World::rebuildGroveSurfaces() {}

// seam(grove): no bouncy ledges yet: every landing settles normally.
bool World::groveBounce(Creature&, const Surface&, double)
{
    return false;
}

// seam(grove): nothing to do until the corner rotation is built.
void World::rotateGroveIfDue() {}

// seam(grove): nothing to do until the corner rotation is built.
void World::rotateGroveNow() {}

// seam(grove): nothing to do until the corner rotation is built.
void World::useUpCorner() {}

std::optional<std::int64_t> World::shownPlant(GroveKind kind) const
{
    if (!grove->featured)
        return grove->plant(kind);
    const std::int64_t i = *grove->featured;
    if (i >= 0 && i < static_cast<std::int64_t>(grove->plants.size()) &&
        grove->plants[static_cast<std::size_t>(i)].kind == kind)
        return i;
    return std::nullopt;
}

std::optional<Rect> World::groveFloor() const
{
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

// ---- Grove visits and choices ----

// seam(grove): no plant visits until grove visits are built.
void World::startGroveVisit(Creature&, std::int64_t, GroveTask) {}

// seam(grove): no house visits until grove visits are built.
void World::startHomeVisit(Creature&, std::int64_t) {}

// seam(grove): nothing happens on arrival until grove visits are built.
void World::arriveAtGrove(Creature&) {}

// seam(grove): the grove offers nothing until its choices are built.
void World::groveChoices(Creature&, const Brain::Add&) {}

// ---- Gem mine, tasks of the day, festival ----

std::optional<std::int64_t> World::mineIndex() const
{
    const auto& village = grove->village;
    auto it = std::find_if(village.begin(), village.end(), [](const House& h) { return h.biome == "mine"; });
    if (it == village.end())
        return std::nullopt;
    return static_cast<std::int64_t>(it - village.begin());
}

// seam(grove): nothing is found until the gem mine is built.
void World::finishDig(Creature&) {}

// seam(grove): no local calendar until the tasks of the day are built.
std::string World::dayKey(double)
{
    return {};
}

// seam(grove): no tasks are counted until the tasks of the day are built.
std::int64_t World::tasksToday() const
{
    return 0;
}

// seam(grove): nothing to count until the tasks of the day are built.
void World::countTaskToday() {}

// seam(grove): no festival until the lantern festival is built.
void World::checkLanternFestival(std::int64_t) {}
