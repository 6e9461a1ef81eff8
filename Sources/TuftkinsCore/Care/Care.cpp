#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <algorithm>

// ---- Enumerations ----

namespace {
constexpr EnumTexts<Signal, 10> signalNames({{Signal::pass, "pass"}, {Signal::fail, "fail"}, {Signal::done, "done"},
                                             {Signal::dance, "dance"}, {Signal::wave, "wave"}, {Signal::sleep, "sleep"},
                                             {Signal::wake, "wake"}, {Signal::special, "special"},
                                             {Signal::water, "water"}, {Signal::stretch, "stretch"}});
constexpr EnumTexts<HideReason, 2> hideReasonNames({{HideReason::manual, "manual"}, {HideReason::call, "call"}});
}  // namespace

std::string_view name(Signal signal) { return signalNames.text(signal); }
std::optional<Signal> parseSignal(std::string_view text) { return signalNames.parse(text); }
std::string_view name(HideReason reason) { return hideReasonNames.text(reason); }
std::optional<HideReason> parseHideReason(std::string_view text) { return hideReasonNames.parse(text); }

// ---- Presence ----
// Presence reports nothing and caps nothing until it is built.

// seam(care): inert until this feature is built.
std::vector<PresenceEvent> PresenceTracker::update(const PresenceInput&) { return {}; }
// seam(care): inert until this feature is built.
std::optional<double> PresenceTracker::maxTickRate(const PresenceInput&) const { return std::nullopt; }

// ---- Bonds ----

double Bond::score() const
{
    return 1.5 * static_cast<double>(daysTogether) + 0.4 * static_cast<double>(pets) +
           0.1 * static_cast<double>(pokes) + 0.5 * hoursTogether + static_cast<double>(focusSessions);
}

std::int64_t Bond::level() const
{
    const double s = score();
    for (std::size_t i = thresholds.size(); i-- > 0;)
        if (s >= thresholds[i])
            return static_cast<std::int64_t>(i);
    return 0;
}

std::optional<double> Bond::pointsToNext() const
{
    const auto next = static_cast<std::size_t>(level()) + 1;
    if (next >= thresholds.size())
        return std::nullopt;
    return thresholds[next] - score();
}

// ---- Daily care ----
// Snacks are not counted until daily care is built.

// seam(care): inert until this feature is built.
std::int64_t DailyCare::streak(std::string_view, std::string_view) const { return 0; }
// seam(care): inert until this feature is built.
bool DailyCare::hungry(std::string_view, std::int64_t) const { return false; }
// seam(care): inert until this feature is built.
std::optional<std::int64_t> DailyCare::feed(std::string_view, std::string_view) { return std::nullopt; }

// ---- Focus log ----

// seam(care): nothing is logged until the focus log is built.
void FocusLog::record(double, const std::string&) {}

double FocusLog::minutes(const std::string& day) const
{
    auto it = minutesByDay.find(day);
    return it == minutesByDay.end() ? 0 : it->second;
}

// seam(care): inert until this feature is built.
std::int64_t FocusLog::streak(const std::string&, const std::function<std::string(const std::string&)>&) const
{
    return 0;
}

// ---- Focus garden ----

FocusRun::FocusRun(double minutes, std::int64_t kind) : planned(std::max(60.0, minutes * 60)), kind(kind) {}

// seam(care): the seedling neither grows nor droops until the focus garden is built.
std::int64_t FocusRun::stage() const { return 0; }
// seam(care): inert until this feature is built.
bool FocusRun::advance(double, bool) { return false; }
// seam(care): the harvest is a plant of no growth until the focus garden is built.
FocusPlant FocusRun::harvest(const std::string& day) const { return FocusPlant{kind, 0, day, 0}; }

// seam(care): inert until this feature is built.
void FocusGarden::add(const FocusPlant&) {}
// seam(care): inert until this feature is built.
std::int64_t FocusGarden::nextKind(std::int64_t) const { return 0; }
// seam(care): inert until this feature is built.
bool FocusGarden::thirsty(std::string_view, std::int64_t) const { return false; }
// seam(care): inert until this feature is built.
std::int64_t FocusGarden::plantsOn(std::string_view) const { return 0; }

// ---- World: signals and speech ----

namespace {
// Free: standing on something and not carried through the air.
bool isFreeToAct(const Creature& c) { return c.isGrounded(); }

void leaveSocialPlay(Creature& c)
{
    c.friendID.reset();
    c.social = SocialMode::none;
    c.peekX.reset();
    c.animSpeed = 1;
}
}  // namespace

void World::facePointer(Creature& c) const
{
    if (cursor)
        c.facing = cursor->x > c.pos.x ? 1 : -1;
}

void World::wakingNotice(Creature& c)
{
    if (c.isAsleep())
        events.push_back(WorldEvent::WokeUp{c.id});
}

void World::receive(Signal signal)
{
    std::vector<Creature*> free;
    for (const auto& c : creatures)
        if (isFreeToAct(*c))
            free.push_back(c.get());

    switch (signal) {
    case Signal::pass:
        calm = false;
        celebrate(4.5);
        return;
    case Signal::fail:
        for (Creature* c : free) {
            leaveSocialPlay(*c);
            c->enter(Activity::dizzy, 2.2);
            events.push_back(WorldEvent::Dizzy{c->id});
        }
        return;
    case Signal::done:
    case Signal::wave:
        if (Creature* c = getAttention(free))
            events.push_back(WorldEvent::Alert{c->id});
        return;
    case Signal::dance:
        celebrate(3.5);
        return;
    case Signal::sleep:
        for (Creature* c : free) {
            if (c->isAsleep())
                continue;
            leaveSocialPlay(*c);
            c->enter(Activity::yawn, c->animationLength(Activity::yawn));
            c->animTime = 0;
        }
        return;
    case Signal::wake:
        for (Creature* c : free) {
            if (!c->isAsleep())
                continue;
            c->enter(Activity::wake, c->animationLength(Activity::wake));
            events.push_back(WorldEvent::WokeUp{c->id});
        }
        return;
    case Signal::special:
        for (Creature* c : free) {
            if (c->isAsleep())
                continue;
            leaveSocialPlay(*c);
            c->enter(Activity::special, c->animationLength(Activity::special));
            events.push_back(WorldEvent::Special{c->id, c->species.special});
        }
        return;
    case Signal::water:
        if (Creature* c = getAttention(free))
            events.push_back(WorldEvent::Special{c->id, "rain"});
        return;
    case Signal::stretch:
        if (Creature* c = getAttention(free))
            events.push_back(WorldEvent::Special{c->id, "sparkle"});
        return;
    }
}

Creature* World::getAttention(std::optional<std::vector<Creature*>> from)
{
    std::vector<Creature*> candidates;
    if (from) {
        candidates = std::move(*from);
        if (candidates.empty())
            return nullptr;
    } else {
        for (const auto& c : creatures)
            if (isFreeToAct(*c))
                candidates.push_back(c.get());
        if (candidates.empty())
            for (const auto& c : creatures)
                candidates.push_back(c.get());
        if (candidates.empty())
            return nullptr;
    }

    Creature* chosen = candidates.front();
    if (cursor) {
        double best = (chosen->pos - *cursor).length();
        for (Creature* c : candidates) {
            const double d = (c->pos - *cursor).length();
            if (d < best) {
                best = d;
                chosen = c;
            }
        }
    }
    leaveSocialPlay(*chosen);
    wakingNotice(*chosen);
    facePointer(*chosen);
    if (isFreeToAct(*chosen))
        chosen->enter(Activity::wave, 2);
    return chosen;
}

std::optional<std::int64_t> World::say()
{
    Creature* c = getAttention();
    if (!c)
        return std::nullopt;
    events.push_back(WorldEvent::Alert{c->id});
    return c->id;
}

void World::sayHello(Creature& c)
{
    if (!isFreeToAct(c))
        return;
    facePointer(c);
    if (!(c.activity == Activity::work && c.job)) {
        leaveSocialPlay(c);
        c.enter(Activity::wave, 1.6);
    }
    events.push_back(WorldEvent::Alert{c.id});
}

void World::sayGoodbye(std::int64_t id)
{
    Creature* c = creature(id);
    if (!c)
        return;
    leaveSocialPlay(*c);
    wakingNotice(*c);
    facePointer(*c);
    if (isFreeToAct(*c))
        c->enter(Activity::wave, 1.6);
}

void World::celebrate(double duration)
{
    for (const auto& c : creatures) {
        if (!isFreeToAct(*c) && !c->isAsleep())
            continue;
        wakingNotice(*c);
        leaveSocialPlay(*c);
        startDance(*c, duration, false);
    }
}

void World::setFocusMode(bool on)
{
    if (on == calm)
        return;
    calm = on;
    if (!on)
        return;
    for (const auto& c : creatures) {
        if (!isFreeToAct(*c) || c->job || c->isAsleep())
            continue;
        leaveSocialPlay(*c);
        c->enter(Activity::yawn, c->animationLength(Activity::yawn));
        c->animTime = 0;
    }
}

void World::setBond(double strength, const std::string& speciesID)
{
    const double bond = std::min(1.0, std::max(0.0, strength));
    for (const auto& c : creatures)
        if (c->species.id == speciesID)
            c->bond = bond;
}

std::optional<std::string> World::placeName(const Creature& who)
{
    if (who.homeUntil)
        return "the hanging house";
    if (!who.groundOwner)
        return std::nullopt;
    const std::int64_t owner = *who.groundOwner;
    if (owner == OwnerRange::notchPorch || owner == OwnerRange::notchHammock || owner == OwnerRange::notchHouse)
        return "the hanging house";
    if (!who.isGrounded())
        return std::nullopt;
    // The compact tiers and both corner stumps sit side by side in one run.
    if ((owner >= OwnerRange::cornerStumpRight && owner <= OwnerRange::compactTier.first) ||
        OwnerRange::cornerSpot.contains(owner))
        return "the corner branches";
    if (OwnerRange::bonsaiTree.contains(owner))
        return "up in the bonsai";
    if (OwnerRange::mossPad.contains(owner) || OwnerRange::mossBridge.contains(owner))
        return "the moss bridges";
    // The surface search needs the creature itself, as the world holds it.
    Creature* c = creature(who.id);
    const auto s = c ? supportingSurface(*c) : std::nullopt;
    if (!s)
        return std::nullopt;
    switch (s->kind) {
    case Surface::Kind::floor: return "the mossy floor";
    case Surface::Kind::windowTop: {
        const bool agentWindow = std::any_of(creatures.begin(), creatures.end(), [&](const auto& d) {
            return d->job && d->job->kind == Job::Kind::claude && d->job->windowID == owner;
        });
        return agentWindow ? "the top of Claude's window" : "the tops of your windows";
    }
    case Surface::Kind::shelf: return "the shelves";
    default: return "the moss";
    }
}

// ---- World: quest board ----
// The board stays idle until quests are built.

// seam(care): inert until this feature is built.
std::optional<Vec2> World::questBoardSpot() const { return std::nullopt; }
// seam(care): inert until this feature is built.
bool World::startQuestNag() { return false; }
// seam(care): inert until this feature is built.
void World::questNagDecide(Creature&, MossTask&, const Surface&) {}
// seam(care): inert until this feature is built.
void World::celebrateQuestStep() {}
