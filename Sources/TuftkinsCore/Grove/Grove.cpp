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

std::vector<std::int64_t> World::feedGrove(double)
{
    // Nothing grows until the grove's feeding is built.
    return {};
}

void World::updateGrove(double)
{
    // Nothing to do until the corner rotation and the snapjaw are built.
}

void World::checkWishwillow(std::int64_t)
{
    // No wishes until the wishwillow is built.
}

void World::groveHarvestBonus()
{
    // Nothing grows until the grove's feeding is built.
}

void World::rebuildGroveSurfaces()
{
    // The grove offers no ledges until its layout is built.
}

bool World::groveBounce(Creature&, const Surface&, double)
{
    // No bouncy ledges yet: every landing settles normally.
    return false;
}

void World::rotateGroveIfDue()
{
    // Nothing to do until the corner rotation is built.
}

void World::rotateGroveNow()
{
    // Nothing to do until the corner rotation is built.
}

void World::useUpCorner()
{
    // Nothing to do until the corner rotation is built.
}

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

void World::startGroveVisit(Creature&, std::int64_t, GroveTask)
{
    // No plant visits until grove visits are built.
}

void World::startHomeVisit(Creature&, std::int64_t)
{
    // No house visits until grove visits are built.
}

void World::arriveAtGrove(Creature&)
{
    // Nothing happens on arrival until grove visits are built.
}

void World::groveChoices(Creature&, const Brain::Add&)
{
    // The grove offers nothing until its choices are built.
}

// ---- Gem mine, tasks of the day, festival ----

std::optional<std::int64_t> World::mineIndex() const
{
    const auto& village = grove->village;
    auto it = std::find_if(village.begin(), village.end(), [](const House& h) { return h.biome == "mine"; });
    if (it == village.end())
        return std::nullopt;
    return static_cast<std::int64_t>(it - village.begin());
}

void World::finishDig(Creature&)
{
    // Nothing is found until the gem mine is built.
}

std::string World::dayKey(double)
{
    // No local calendar until the tasks of the day are built.
    return {};
}

std::int64_t World::tasksToday() const
{
    // No tasks are counted until the tasks of the day are built.
    return 0;
}

void World::countTaskToday()
{
    // Nothing to count until the tasks of the day are built.
}

void World::checkLanternFestival(std::int64_t)
{
    // No festival until the lantern festival is built.
}
