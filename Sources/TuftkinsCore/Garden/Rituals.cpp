// Window flags, the noon picnic and the bedtime blanket, the garden upkeep,
// friend seeds, stretch breaks, summary signs and the worker's duck.

#include "Garden/Garden.h"

#include "Engine/World.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::int64_t flagsPerWindowADay = 12;
constexpr double flagSpacing = 13;
constexpr std::array<double, 3> picnicSeats = {-22, 22, 44};
constexpr std::size_t summaryCharacters = 64;

// Free to carry the bedtime blanket: standing on something that is not a
// head, not in the air and tied to nothing else.
bool availableForBlanket(const Creature& c)
{
    return c.groundOwner && !c.standsOnHead() && !inMotion(c.activity) && !c.job && !c.expedition && !c.homeUntil &&
           !c.stair && !c.rail && !c.building && !c.climb;
}

bool availableForPicnic(const Creature& c)
{
    return availableForBlanket(c) && !c.isAsleep();
}

// The first `count` characters (code points) of UTF-8 text.
std::string firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    std::size_t seen = 0;
    while (end < text.size() && seen < count) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        ++seen;
    }
    return std::string(text.substr(0, end));
}

}  // namespace

// ---- Window flags ----

void World::plantWinFlag(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c)
        return;
    std::optional<std::int64_t> window = c->groundOwner;
    if (c->job && c->job->windowID)
        window = c->job->windowID;
    if (!window || *window < 0)
        return;
    const auto it = windows.find(*window);
    if (it == windows.end())
        return;
    const Rect& r = it->second;
    const double left = r.x;
    const double right = r.x + r.w;

    const std::int64_t today = localDay();
    std::vector<double> todays;
    for (const WinFlag& f : winFlags)
        if (f.windowID == *window && f.day == today)
            todays.push_back(left + f.offset);
    if (static_cast<std::int64_t>(todays.size()) >= flagsPerWindowADay)
        return;

    const double d = c->pos.x < left + r.w / 2 ? 1 : -1;
    double x = std::min(std::max(c->pos.x + 30 * d, left + 24), right - 24);
    // At most twelve flags stand in the way, so this moves at most twelve times.
    for (bool moved = true; moved;) {
        moved = false;
        for (double at : todays)
            if (std::abs(at - x) < flagSpacing) {
                x += flagSpacing * d;
                moved = true;
                break;
            }
    }
    x = std::min(std::max(x, left + 18), right - 18);

    const std::int64_t tint = static_cast<std::int64_t>(rng.next() % WinFlag::tints);
    winFlags.push_back(WinFlag{*window, x - left, today, tint});
    winFlagsChanged = true;
    gardenEvents.push_back(GardenEvent::FlagPlanted{{x, r.maxY()}, c->id});
}

void World::tidyWinFlags()
{
    const std::int64_t today = localDay();
    if (std::erase_if(winFlags, [&](const WinFlag& f) { return f.day != today; }) > 0)
        winFlagsChanged = true;
    forgetFlagsOfClosedWindows();
}

// At once, not at the next tidying: X hands a closed window's id to the next
// window it makes, which would otherwise show the old window's flags.
void World::forgetFlagsOfClosedWindows()
{
    if (std::erase_if(winFlags, [&](const WinFlag& f) { return !windows.contains(f.windowID); }) > 0)
        winFlagsChanged = true;
}

void World::loadWinFlags(std::vector<WinFlag> flags)
{
    winFlags = std::move(flags);
}

// ---- Picnics and bedtime blankets ----

bool World::startPicnic()
{
    if (picnic || compact())
        return false;
    std::vector<Creature*> candidates;
    for (const auto& c : creatures)
        if (availableForPicnic(*c))
            candidates.push_back(c.get());
    if (candidates.empty())
        return false;

    Creature* host = candidates.front();
    for (Creature* c : candidates)
        if (const auto s = supportingSurface(*c); s && s->kind == Surface::Kind::floor) {
            host = c;
            break;
        }
    const auto footing = supportingSurface(*host);
    if (!footing)
        return false;
    const Surface s = *footing;
    const double x = std::min(std::max(host->pos.x, s.minX + 50), s.maxX - 50);
    picnic = BlanketSpot{s.ownerID, x, s.y, clock + 150};
    gardenEvents.push_back(GardenEvent::PicnicStarted{{x, s.y}});

    std::vector<Creature*> guests;
    for (Creature* c : candidates) {
        if (c == host)
            continue;
        if (const auto on = supportingSurface(*c); on && on->ownerID == s.ownerID)
            guests.push_back(c);
    }
    std::stable_sort(guests.begin(), guests.end(), [x](const Creature* a, const Creature* b) {
        return std::abs(a->pos.x - x) < std::abs(b->pos.x - x);
    });
    if (guests.size() > 2)
        guests.resize(2);

    std::vector<Creature*> party{host};
    party.insert(party.end(), guests.begin(), guests.end());
    for (std::size_t i = 0; i < party.size(); ++i) {
        Creature& c = *party[i];
        c.mossTask.reset();
        c.groveTask.reset();
        c.snowmanTask.reset();
        const double seat = std::min(std::max(x + picnicSeats[i], s.minX + 8), s.maxX - 8);
        startMossTask(c, MossTask::Kind::Picnic{seat}, seat);
    }
    return true;
}

void World::picnicDecide(Creature& c, MossTask&, double seat)
{
    if (!picnic || !(picnic->until > clock)) {
        c.mossTask.reset();
        c.enter(Activity::react, c.animationLength(Activity::react));
        return;
    }
    if (std::abs(c.pos.x - seat) > 6) {
        c.targetX = seat;
        c.enter(Activity::walk, 10);
        return;
    }
    c.facing = c.pos.x < picnic->x ? 1 : -1;
    if (rng.halfOpen(0, 1) >= 0.3) {
        c.idleVariant = rng.halfOpen(0, 1) < 0.5 ? "look" : "idle";
        c.enter(Activity::idle, rng.range(3, 6));
    } else {
        c.enter(Activity::react, c.animationLength(Activity::react));
    }
}

bool World::bringBlanket(double towardX)
{
    if (compact())
        return false;
    Creature* carrier = nullptr;
    for (const auto& c : creatures)
        if (availableForBlanket(*c) && (!carrier || std::abs(c->pos.x - towardX) < std::abs(carrier->pos.x - towardX)))
            carrier = c.get();
    if (!carrier)
        return false;
    const auto footing = supportingSurface(*carrier);
    if (!footing)
        return false;
    const double target = std::min(std::max(towardX, footing->minX + 20), footing->maxX - 20);
    carrier->mossTask.reset();
    carrier->groveTask.reset();
    carrier->snowmanTask.reset();
    startMossTask(*carrier, MossTask::Kind::Blanket{target}, target);
    carrier->carrying = "blanket";
    return true;
}

void World::blanketDecide(Creature& c, MossTask&, double x, const Surface& on)
{
    if (std::abs(c.pos.x - x) > 8 && x >= on.minX && x <= on.maxX) {
        c.targetX = x;
        c.carrying = "blanket";
        c.enter(Activity::walk, 15);
        return;
    }
    c.mossTask.reset();
    c.carrying.reset();
    blanket = BlanketSpot{on.ownerID, c.pos.x + 16 * c.facing, on.y, clock + 90};
    gardenEvents.push_back(GardenEvent::BlanketGiven{{c.pos.x, on.y}, c.id});
    c.enter(Activity::yawn, c.animationLength(Activity::yawn));
}

// ---- Upkeep and small rituals ----

void World::updateGarden2(double dt)
{
    // A calm mood stays calm; the decay is only worked out while there is one.
    if (testMood != 0)
        testMood *= std::exp(-dt / 7200);
    if (picnic && clock > picnic->until + 5)
        picnic.reset();
    if (blanket && clock > blanket->until)
        blanket.reset();
    std::erase_if(summarySigns, [this](const auto& entry) { return entry.second.until < clock; });
    if (static_cast<std::int64_t>(std::floor(clock)) % 30 == 0)
        tidyWinFlags();
}

bool World::friendSeed(std::uint32_t tint, std::optional<std::int64_t> by)
{
    std::vector<Surface> beds;
    for (const Surface& s : surfaces)
        if (s.kind == Surface::Kind::windowTop && s.ownerID >= 0 && s.maxX - s.minX >= 100)
            beds.push_back(s);
    if (beds.empty())
        return false;

    const Creature* carrier = by ? creature(by) : nullptr;
    const Surface* chosen = &beds.front();
    if (carrier) {
        for (const Surface& s : beds)
            if (std::abs((s.minX + s.maxX) / 2 - carrier->pos.x) <
                std::abs((chosen->minX + chosen->maxX) / 2 - carrier->pos.x))
                chosen = &s;
    } else {
        chosen = &beds[rng.pick(beds.size())];
    }
    const auto line = bed(chosen->ownerID);
    if (!line)
        return false;

    double x = carrier ? carrier->pos.x : rng.range(chosen->minX + 30, chosen->maxX - 30);
    x = std::min(std::max(x, chosen->minX + 26), chosen->maxX - 26);

    nextSproutID += 1;
    MossSprout sprout;
    sprout.id = nextSproutID;
    sprout.kind = MossSprout::Kind::friendBloom;
    sprout.windowID = chosen->ownerID;
    sprout.offset = x - line->minX;
    sprout.growth = 0.3;
    sprout.tint = tint;
    sprout.day = localDay();
    sprouts.push_back(sprout);
    sproutEvents.push_back(SproutEvent::Sprouted{{x, line->y}});
    gardenEvents.push_back(GardenEvent::FriendSeed{by});
    return true;
}

void World::stretchBreak()
{
    std::vector<Creature*> candidates;
    for (const auto& c : creatures)
        if (isFree(*c) && c->groundOwner && !inMotion(c->activity))
            candidates.push_back(c.get());
    rng.shuffle(candidates);
    if (candidates.size() > 3)
        candidates.resize(3);

    std::vector<std::int64_t> ids;
    for (Creature* c : candidates) {
        c->clearSocial();
        c->enter(Activity::react, c->animationLength(Activity::react) + 0.3);
        ids.push_back(c->id);
    }
    if (!candidates.empty())
        startDance(*candidates.front(), 4, true);
    gardenEvents.push_back(GardenEvent::StretchBreak{std::move(ids)});
}

void World::claudeSummary(std::int64_t workerID, std::string_view text)
{
    constexpr std::string_view blank = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blank);
    if (first == std::string_view::npos)
        return;
    const auto last = text.find_last_not_of(blank);
    const std::string_view trimmed = text.substr(first, last - first + 1);
    if (!creature(workerID))
        return;
    summarySigns[workerID] = SummarySign{firstCharacters(trimmed, summaryCharacters), clock + 14};
}

std::optional<std::string> World::summarySign(const Creature& c) const
{
    auto it = summarySigns.find(c.id);
    if (it == summarySigns.end() || !(it->second.until > clock) || c.homeUntil)
        return std::nullopt;
    return it->second.text;
}

void World::duckAfterSuccess(Creature& c, Job& job)
{
    if (!job.duckOut)
        return;
    job.duckOut = false;
    gardenEvents.push_back(GardenEvent::DuckCheer{c.id});
    if (!c.groundOwner || inMotion(c.activity) || c.isDozingAtWork())
        return;
    c.enter(Activity::react, c.animationLength(Activity::react));
}

bool World::duckOut(const Creature& c) const
{
    return c.job && c.job->duckOut && c.job->phase == Job::Phase::working;
}
