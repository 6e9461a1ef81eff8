#include "Engine/Ask.h"

#include "Engine/World.h"

#include <algorithm>
#include <cstddef>

namespace {

struct IdeaInfo {
    std::string_view raw;
    std::string_view title;
};

// Indexed by the case's position in `Idea`.
constexpr std::array<IdeaInfo, allIdeas.size()> ideaInfo{{
    {"garden", "Tend the moss"},
    {"forage", "Forage for the pantry"},
    {"supper", "Have supper on the porch"},
    {"rainwater", "Fetch rainwater for the moss"},
    {"basket", "Ride the basket"},
    {"patch", "Tend the vegetable patch"},
    {"lantern", "Set out a lantern"},
    {"sweep", "Sweep the porch"},
    {"stairs", "Build a staircase"},
    {"rail", "Lay a minecart track"},
    {"nap", "Go home for a nap"},
    {"play", "Play with a friend"},
    {"critters", "Say hi to the critters"},
    {"dock", "Hop along the Dock"},
    {"kite", "Fly a kite"},
    {"treasure", "Go on an adventure"},
    {"visitFriend", "Visit your friend's screen"},
    {"snack", "Give a berry"},
    {"wakeUp", "Wake up"},
    {"cornerPerch", "Climb up to a corner"},
    {"dance", "Dance"},
}};

std::size_t indexOf(Idea idea) { return static_cast<std::size_t>(idea); }

using Cooldowns = std::array<double, 18>;

Cooldowns liftCooldowns(World& world)
{
    Cooldowns remembered{};
    const auto& fields = World::askCooldowns();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        remembered[i] = world.*fields[i];
        world.*fields[i] = 0;
    }
    return remembered;
}

}  // namespace

std::string_view rawValue(Idea idea) { return ideaInfo[indexOf(idea)].raw; }

std::optional<Idea> parseIdea(std::string_view raw)
{
    for (Idea idea : allIdeas)
        if (rawValue(idea) == raw)
            return idea;
    return std::nullopt;
}

std::string_view title(Idea idea) { return ideaInfo[indexOf(idea)].title; }

const std::set<std::string>& choices(Idea idea)
{
    // Built once; indexed like `ideaInfo`. "napInTree" and "nap" come only
    // from the bonsai tree and the compact brain, never from the general
    // repertoire, so they never list `nap` on their own.
    static const std::array<std::set<std::string>, allIdeas.size()> table{{
        {"plantMoss", "plantFar", "widgetMoss", "tendMoss", "waterMoss", "trimMoss", "pruneMoss", "mowMoss",
         "tendTree", "buildPad", "climbVine", "waterSprout", "tend"},
        {"forage"},
        {"supper"},
        {"fetchWater"},
        {"basketUp", "basketDown"},
        {"tendPatch"},
        {"hangLantern"},
        {"sweepPorch"},
        {"stairs"},
        {"rail"},
        {"notchNap", "goHome", "goInside", "cornerNap", "dockNap", "napInTree", "nap"},
        {"tag", "greet", "highFive", "toss", "follow", "stack", "joinDance"},
        {"meetCritter", "chaseFirefly"},
        {"dockHop"},
        {"kite"},
        {"treasure", "summit"},
        {},
        {},
        {},
        {"cornerPerch"},
        {"dance", "joinDance"},
    }};
    return table[indexOf(idea)];
}

const std::array<double World::*, 18>& World::askCooldowns()
{
    static constexpr std::array<double World::*, 18> fields{
        &World::nextStairAt,    &World::nextRailAt,       &World::nextNotchTripAt, &World::nextMossTaskAt,
        &World::nextDockPlayAt, &World::nextKiteAt,       &World::nextExpeditionAt, &World::nextCornerTripAt,
        &World::nextForageAt,   &World::nextSupperAt,     &World::nextBasketAt,    &World::nextBarrelAt,
        &World::nextPatchAt,    &World::nextLanternAt,    &World::nextSweepAt,     &World::nextSummitAt,
        &World::nextChestAt,    &World::nextFireflyAt};
    return fields;
}

bool World::askable(const Creature& c) const
{
    if (!c.isGrounded())
        return false;
    // A creature at coding work belongs to its session; a hobby may be interrupted.
    if (c.job && c.job->kind != Job::Kind::hobby)
        return false;
    if (c.homeUntil || c.climb)
        return false;
    return !OwnerRange::creatureHead.contains(*c.groundOwner);
}

std::vector<Brain::Choice> World::askChoices(Creature& c, const AskCatalogue& catalogue)
{
    const Cooldowns cooldowns = liftCooldowns(*this);
    const std::int64_t suppers = suppersTonight;
    suppersTonight = 0;
    // The creature's own errand would hide the features that hand out errands.
    std::optional<MossTask> mossTask = std::move(c.mossTask);
    std::optional<GroveVisit> groveTask = std::move(c.groveTask);
    const SocialMode social = c.social;
    c.mossTask.reset();
    c.groveTask.reset();
    if (!c.play)
        c.social = SocialMode::none;

    std::vector<Brain::Choice> list = catalogue(c, *this);

    c.mossTask = std::move(mossTask);
    c.groveTask = std::move(groveTask);
    c.social = social;
    suppersTonight = suppers;
    const auto& fields = askCooldowns();
    for (std::size_t i = 0; i < fields.size(); ++i)
        this->*fields[i] = cooldowns[i];
    return list;
}

std::vector<Idea> World::ideas(Creature& c, const AskCatalogue& catalogue)
{
    if (c.homeUntil || c.isAsleep()) {
        if (calm)
            return {};
        return {Idea::wakeUp};
    }
    if (!askable(c))
        return {};

    std::set<std::string> offered;
    for (const Brain::Choice& choice : askChoices(c, catalogue))
        offered.insert(choice.name);

    std::vector<Idea> out;
    for (Idea idea : allIdeas) {
        const std::set<std::string>& names = choices(idea);
        if (std::any_of(names.begin(), names.end(), [&](const std::string& n) { return offered.contains(n); }))
            out.push_back(idea);
    }
    if (door())
        out.push_back(Idea::visitFriend);
    out.push_back(Idea::snack);
    return out;
}

bool World::ask(Creature& c, Idea idea, const AskCatalogue& catalogue)
{
    switch (idea) {
    case Idea::visitFriend: return sendThroughDoor(c.id, true);
    case Idea::snack: {
        if (!c.isGrounded())
            return false;
        c.dropTies();
        c.social = SocialMode::none;
        c.energy = std::min(c.energy + 0.25, 1.0);
        c.bond = std::min(c.bond + 0.02, 1.0);
        c.carrying = "berries";
        homeEvents.push_back(HomeEvent::Supper{c.pos, c.id});
        c.workPose = "crouch";
        c.enter(Activity::work, 2.2);
        // A gift to nobody: once the berries are eaten the errand ends at
        // once and the creature looks about.
        c.mossTask = MossTask{MossTask::Kind::Gift{-1, MossSprout::Kind::berries}, false, 0, clock};
        return true;
    }
    case Idea::wakeUp:
        if (c.homeUntil) {
            // The stay ends now; the creature waves as it comes out.
            c.homeUntil = clock;
            c.wavesOnWaking = true;
            return true;
        }
        if (!c.isAsleep())
            return false;
        c.enter(Activity::wake, c.animationLength(Activity::wake));
        events.push_back(WorldEvent::WokeUp{c.id});
        return true;
    default: return startAsked(c, choices(idea), catalogue);
    }
}

bool World::startAsked(Creature& c, const std::set<std::string>& names, const AskCatalogue& catalogue)
{
    if (!askable(c))
        return false;
    std::vector<Brain::Choice> offers = askChoices(c, catalogue);
    std::erase_if(offers, [&](const Brain::Choice& choice) { return !names.contains(choice.name); });
    if (offers.empty())
        return false;

    // Let go of whatever the creature was busy with before the new start.
    if (c.stair)
        abandonStairs(c);
    if (basket && basket->rider == c.id)
        dropBasket();
    if (c.expedition)
        giveUp(c);
    c.dropTies();
    c.social = SocialMode::none;
    c.mossTask.reset();
    c.groveTask.reset();
    c.carrying.reset();
    c.targetX.reset();
    if (c.job && c.job->kind == Job::Kind::hobby)
        c.job.reset();

    // The user asked, so no feature makes the creature wait; a wait that the
    // started option sets for itself stays.
    const Cooldowns cooldowns = liftCooldowns(*this);
    Brain::pickAndStart(offers, *this);
    const auto& fields = askCooldowns();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (this->*fields[i] == 0)
            this->*fields[i] = cooldowns[i];

    events.push_back(WorldEvent::Alert{c.id});
    return true;
}
