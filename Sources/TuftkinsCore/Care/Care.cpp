#include "Engine/World.h"
#include "Engine/EnumTexts.h"
#include "Engine/AsciiText.h"

#include <algorithm>
#include <array>
#include <cmath>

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

std::vector<PresenceEvent> PresenceTracker::update(const PresenceInput& input)
{
    std::vector<PresenceEvent> events;

    // Hide state: why the troupe should be hidden now, or none to show it.
    std::optional<HideReason> wanted;
    bool decided = true;
    if (input.inCall && input.hideDuringCalls) {
        callEndedAt.reset();
        wanted = input.manuallyHidden ? HideReason::manual : HideReason::call;
    } else if (!hidden) {
        if (input.manuallyHidden)
            wanted = HideReason::manual;
        else
            decided = false;  // shown and nothing asks to hide
    } else if (*hidden == HideReason::call) {
        if (!callEndedAt)
            callEndedAt = input.now;
        // A sample from before the end (clock out of order) counts as inside the grace.
        const bool inGrace = input.now - *callEndedAt < callGrace;
        if (input.hideDuringCalls && !input.manuallyHidden && inGrace)
            wanted = HideReason::call;
        else if (input.manuallyHidden)
            wanted = HideReason::manual;
    } else if (input.manuallyHidden) {
        wanted = HideReason::manual;
    }
    if (decided) {
        if (!wanted) {
            if (hidden)
                events.emplace_back(PresenceEvent::Show{});
            hidden.reset();
            callEndedAt.reset();
        } else if (hidden != wanted) {
            events.emplace_back(PresenceEvent::Hide{*wanted});
            hidden = wanted;
        }
    }

    // Away state: still followed while hidden, but told only while shown.
    if (isAway && input.idleSeconds < 2) {
        isAway = false;
        if (!hidden)
            events.emplace_back(PresenceEvent::WelcomeBack{});
    } else if (!isAway && input.idleSeconds >= awayAfter) {
        isAway = true;
        if (!hidden)
            events.emplace_back(PresenceEvent::Away{});
    }
    return events;
}

std::optional<double> PresenceTracker::maxTickRate(const PresenceInput& input) const
{
    if (hidden)
        return 2;
    if (isAway)
        return 12;
    if (input.lowPower)
        return 30;
    return std::nullopt;
}

bool CallDetection::isBackgroundListener(std::string_view path)
{
    return path.starts_with("/System/Library/") || path.starts_with("/usr/");
}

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

std::int64_t DailyCare::streak(std::string_view today, std::string_view yesterday) const
{
    return fedToday(today) || (lastFed && *lastFed == yesterday) ? streakCount : 0;
}

bool DailyCare::hungry(std::string_view today, std::int64_t hour) const
{
    return !fedToday(today) && hour >= hungryHour;
}

std::optional<std::int64_t> DailyCare::feed(std::string_view today, std::string_view yesterday)
{
    // A second snack on one day never changes the streak.
    if (fedToday(today)) {
        ++snacksToday;
        return std::nullopt;
    }
    const std::int64_t next = lastFed && *lastFed == yesterday ? streakCount + 1 : 1;
    streakCount = next;
    best = std::max(best, next);
    lastFed = std::string(today);
    snacksToday = 1;
    if (std::find(milestones.begin(), milestones.end(), next) != milestones.end())
        return next;
    return std::nullopt;
}

// ---- Focus log ----

void FocusLog::record(double minutes, const std::string& day)
{
    if (!(minutes > 0))
        return;
    minutesByDay[day] += minutes;
    ++sessions;
    // Day keys sort as dates: the first key is the oldest day.
    if (minutesByDay.size() > 60)
        minutesByDay.erase(minutesByDay.begin());
}

double FocusLog::minutes(const std::string& day) const
{
    auto it = minutesByDay.find(day);
    return it == minutesByDay.end() ? 0 : it->second;
}

std::int64_t FocusLog::streak(const std::string& today,
                              const std::function<std::string(const std::string&)>& previousDay) const
{
    std::string day = minutesByDay.count(today) ? today : previousDay(today);
    std::int64_t count = 0;
    // The log holds at most 60 days, so the walk ends by then at the latest.
    while (minutesByDay.count(day) && count <= static_cast<std::int64_t>(minutesByDay.size())) {
        ++count;
        day = previousDay(day);
    }
    return count;
}

// ---- Focus garden ----

FocusRun::FocusRun(double minutes, std::int64_t kind) : planned(std::max(60.0, minutes * 60)), kind(kind) {}

std::int64_t FocusRun::stage() const
{
    return std::min<std::int64_t>(4, static_cast<std::int64_t>(focused() / planned * 4 + 0.0001));
}

bool FocusRun::advance(double seconds, bool distracted)
{
    const bool was = isDistracted();
    elapsed += seconds;
    if (distracted) {
        distractedFor += seconds;
        currentDistraction += seconds;
    } else {
        currentDistraction = 0;
    }
    return was != isDistracted();
}

FocusPlant FocusRun::harvest(const std::string& day) const
{
    return FocusPlant{kind, std::max<std::int64_t>(1, stage()), day,
                      static_cast<std::int64_t>(std::round(focused() / 60))};
}

void FocusGarden::add(const FocusPlant& plant)
{
    plants.push_back(plant);
    if (plants.size() > static_cast<std::size_t>(capacity))
        plants.erase(plants.begin(), plants.end() - capacity);
    ++total;
}

std::int64_t FocusGarden::nextKind(std::int64_t seed) const
{
    // The magnitude as unsigned, so the smallest integer has one too.
    const auto magnitude = seed < 0 ? 0 - static_cast<std::uint64_t>(seed) : static_cast<std::uint64_t>(seed);
    const auto k = static_cast<std::int64_t>(magnitude % static_cast<std::uint64_t>(kinds));
    if (!plants.empty() && plants.back().kind == k)
        return (k + 1) % kinds;
    return k;
}

bool FocusGarden::thirsty(std::string_view today, std::int64_t hour) const
{
    if (plants.empty())
        return false;
    return !(lastWatered && *lastWatered == today) && hour >= 12;
}

std::int64_t FocusGarden::plantsOn(std::string_view day) const
{
    return std::count_if(plants.begin(), plants.end(), [&](const FocusPlant& p) { return p.day == day; });
}

namespace {
constexpr std::array<std::string_view, 13> distractingApps{
    "com.hnc.Discord",        "com.apple.MobileSMS",   "com.apple.TV",          "com.netflix.Netflix",
    "tv.twitch.studio",       "com.valvesoftware.steam", "com.facebook.Messenger", "net.whatsapp.WhatsApp",
    "ru.keepcoder.Telegram",  "com.reddit.Reddit",     "com.apple.news",        "com.burbn.instagram",
    "com.zhiliaoapp.musically"};
// The same programs as an X11 desktop names them (the class of WM_CLASS,
// compared in lower case).
constexpr std::array<std::string_view, 6> distractingWindowClasses{"discord",         "steam", "telegramdesktop",
                                                                   "whatsapp-desktop", "signal", "netflix"};
constexpr std::array<std::string_view, 16> distractingWords{
    "youtube", "instagram", "tiktok", "reddit",    "facebook", "netflix", "twitch", "hulu",
    "disney+", "prime video", "pinterest", "snapchat", "tumblr", "9gag",   "/ x",    "twitter"};
}  // namespace

bool Distraction::isDistractingApp(std::string_view appID)
{
    if (std::find(distractingApps.begin(), distractingApps.end(), appID) != distractingApps.end())
        return true;
    const std::string low = asciiLowercased(appID);
    return std::find(distractingWindowClasses.begin(), distractingWindowClasses.end(), low) !=
           distractingWindowClasses.end();
}

bool Distraction::isDistractingTitle(std::string_view title)
{
    const std::string low = asciiLowercased(title);
    if (low.empty())
        return false;
    return std::any_of(distractingWords.begin(), distractingWords.end(),
                       [&](std::string_view word) { return low.find(word) != std::string::npos; });
}

bool Distraction::isDistracting(const std::optional<std::string>& appID, const std::optional<std::string>& title)
{
    if (appID && isDistractingApp(*appID))
        return true;
    return title && isDistractingTitle(*title);
}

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

bool World::canDropEverything(const Creature& c, bool evenAsleep) const
{
    const bool onAHead = c.groundOwner && OwnerRange::creatureHead.contains(*c.groundOwner);
    return c.isGrounded() && (evenAsleep || !c.isAsleep()) && !c.job && !c.expedition && !c.homeUntil && !c.stair &&
           !c.rail && !c.building && !c.climb && !onAHead;
}

std::optional<Vec2> World::questBoardSpot() const
{
    if (!questBoard || compact() || screens.empty())
        return std::nullopt;
    const Rect& main = screens.front();
    return Vec2{main.minX() + 64, main.minY()};
}

bool World::startQuestNag()
{
    const auto spot = questBoardSpot();
    if (!spot)
        return false;
    const auto floor = std::find_if(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
        return s.kind == Surface::Kind::floor && s.supports(spot->x);
    });
    if (floor == surfaces.end())
        return false;
    const Surface board = *floor;  // a copy: moving creatures can rebuild the list

    Creature* chosen = nullptr;
    for (const auto& c : creatures) {
        if (!canDropEverything(*c, false) || supportingSurface(*c) != board)
            continue;
        if (!chosen || std::abs(c->pos.x - spot->x) < std::abs(chosen->pos.x - spot->x))
            chosen = c.get();
    }
    if (!chosen)
        for (const auto& c : creatures)
            if (canDropEverything(*c, false)) {
                chosen = c.get();
                break;
            }
    if (!chosen)
        return false;

    chosen->mossTask.reset();
    chosen->groveTask.reset();
    chosen->snowmanTask.reset();
    const Vec2 target{spot->x + 36, board.y};
    if (supportingSurface(*chosen) != board) {
        startFloat(*chosen, target, Ride::leaf);
        chosen->mossTask = MossTask{MossTask::Kind::QuestNag{}, false, 0, clock};
    } else {
        startMossTask(*chosen, MossTask::Kind::QuestNag{}, target.x);
    }
    return true;
}

void World::questNagDecide(Creature& c, MossTask& task, const Surface& s)
{
    const auto spot = questBoardSpot();
    if (!spot) {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.3);
        return;
    }
    const double bx = spot->x + 36;
    if (std::abs(c.pos.x - bx) > 8 && s.supports(bx) && clock - task.started < 40) {
        c.targetX = bx;
        c.facing = bx > c.pos.x ? 1 : -1;
        c.enter(Activity::walk, 15);
        return;
    }
    // Arrived, or the board cannot be reached in time: remind from here.
    c.mossTask.reset();
    if (cursor && std::abs(cursor->x - c.pos.x) > 200)
        facePointer(c);
    else
        c.facing = -1;
    c.enter(Activity::wave, 2.2);
    gardenEvents.push_back(GardenEvent::QuestNag{c.id});
}

void World::celebrateQuestStep()
{
    const auto spot = questBoardSpot();
    if (!spot)
        return;
    std::vector<Creature*> party;
    for (const auto& c : creatures) {
        if (party.size() == 3)
            break;
        if (canDropEverything(*c, false) && std::abs(c->pos.x - spot->x) < 600)
            party.push_back(c.get());
    }
    for (Creature* c : party) {
        leaveSocialPlay(*c);
        c->enter(Activity::react, c->animationLength(Activity::react) + 0.4);
    }
    if (!party.empty())
        startDance(*party.front(), 4, true);
    gardenEvents.push_back(GardenEvent::QuestStepDone{party.empty() ? std::nullopt
                                                                     : std::optional<std::int64_t>(party.front()->id)});
}
