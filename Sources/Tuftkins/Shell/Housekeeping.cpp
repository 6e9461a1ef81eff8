// The once-a-second housekeeping: the slow clock of the whole application.
// Its duties run in a fixed order; the costly ones (saves, the icon refresh,
// the anniversary scan) run once per period through the delegate's gates.

#include "Shell/AppDelegate.h"

#include "Clocks.h"
#include "Defaults.h"
#include "Input.h"
#include "Shell/FrameRules.h"
#include "Sky/SkyClock.h"
#include "Store/Records.h"
#include "Store/SeedBook.h"
#include "Store/StoredKeys.h"

#include <algorithm>
#include <cmath>
#include <set>

using nlohmann::json;

void AppDelegate::housekeeping(double elapsed)
{
    const double now = host_.clocks.media();
    updatePresence();
    if (world.userActive)
        postMorningCard(false);
    terrariumDuty();
    placesDuty(elapsed, now);
    claudeAroundDuty();
    services.dock->tick(now, world.compact());
    friendVisits();
    gardenRituals(now);
    anniversariesDuty(now);
    eventSwitchDuty();
    // The gate keeps its beat while a change saves the book in between.
    if (gates.bonsai.due(now) || bonsaiDirty)
        saveBonsai();
    {
        const double wall = host_.clocks.wall();
        world.checkLanternFestival(SkyClock::localHour(wall, host_.clocks.utcOffset(wall)));
    }
    nurserySideDuty();
    tourDuty(now);
    dailyPictureDuty(now);
    if (gates.grove.due(now)) {
        const double reference = host_.clocks.wall() - 978307200;  // 1 January 2001 UTC
        world.checkWishwillow(static_cast<std::int64_t>(std::floor(reference / 86400)));
        saveGrove();
    }
    meteorDuty(elapsed);
    focus.update(host_.clocks.wall());
    careTick(elapsed);
    control.tickBuddy();
    dailyMoments();
    if (host_.defaults.boolean(StoredKeys::iconsEnabled) == true && gates.icons.due(now))
        services.icons->refresh();
    skyDuty();
    starWishDuty(elapsed);
    updateStatusItem(now);
    hoursTogetherDuty(elapsed);
    remindersDuty();
    sleepinessDuty();
    daysSeenDuty(now);
    // Changes reach the file here, at most once a second: the store defers
    // its writes, so a burst of clicks or the coding agent's stamps cost one
    // write. A write that failed (a full disk) is tried again here too.
    const bool failing = host_.defaults.saveProblem().has_value();
    // What only drifts at rest (snow on the roof, hours together) rides along
    // with those writes; at rest it goes out once an hour, so a crash loses
    // at most an hour of drift and an idle troupe leaves the disk alone.
    if (gates.drift.due(now))
        host_.defaults.flushAll();
    else
        host_.defaults.flush();
    // The menu says while saves fail; a tray's exported copy is renewed.
    if (host_.defaults.saveProblem().has_value() != failing)
        services.menu->rebuildMenu();
}

double AppDelegate::unitDraw()
{
    return static_cast<double>(draw() >> 11) * 0x1.0p-53;
}

void AppDelegate::terrariumDuty()
{
    // Session changes are sent as they happen; this only tells of removals.
    services.links->housekeeping(host_.clocks.wall(), host_.defaults.boolean(StoredKeys::terrariumNames) == true);
}

void AppDelegate::placesDuty(double elapsed, double now)
{
    if (world.compact() || presence.hidden)
        return;
    // A stall of the main thread is not time spent at a place.
    const double seconds = std::min(elapsed, 2.0);
    for (const auto& c : world.creatures)
        if (const auto place = world.placeName(*c))
            services.bonds->addSpot(c->species.id, *place, seconds);
    if (gates.bondSave.due(now))
        services.bonds->save();
}

void AppDelegate::claudeAroundDuty()
{
    // Without a post from the agent for 18 hours the day is the troupe's own.
    const double lastSeen = host_.defaults.number(StoredKeys::claudeLastSeen).value_or(0);
    world.claudeAround = host_.clocks.wall() - lastSeen < 64800;
}

void AppDelegate::anniversariesDuty(double now)
{
    if (!gates.anniversaries.due(now))
        return;
    const double wall = host_.clocks.wall();
    const std::string today = localDayKey(wall, host_.clocks.utcOffset(wall));
    std::set<std::int64_t> birthdays;
    for (const auto& c : world.creatures) {
        const std::int64_t days = services.bonds->daysTogether(c->species.id);
        if (days > 0 && services.bonds->lastDay(c->species.id) == today && (days == 365 || days % 30 == 0))
            birthdays.insert(c->id);
    }
    world.birthdayIDs = birthdays;
    for (const auto& c : world.creatures) {
        if (!birthdays.count(c->id) || world.crowned.count(c->id))
            continue;
        const std::int64_t days = services.bonds->daysTogether(c->species.id);
        const std::string line = c->species.name + ": " + std::to_string(days) + " days together";
        // The day log remembers what was announced, also across restarts.
        const auto listed = (*services.dayLog)[wall].anniversaries;
        if (listed && std::find(listed->begin(), listed->end(), line) != listed->end())
            continue;
        services.dayLog->add(
            [&line](DayLogDay& d) {
                if (!d.anniversaries)
                    d.anniversaries.emplace();
                d.anniversaries->push_back(line);
            },
            wall);
        overlay->showBubble("It's our " + std::to_string(days) + "th day together! \U0001F338", c->id, 6);
    }
    world.crowned = std::move(birthdays);
}

void AppDelegate::eventSwitchDuty()
{
    world.eventsAllowed = epicEvents() && !paused && !presence.hidden && !focus.inFocusPeriod();
}

void AppDelegate::nurserySideDuty()
{
    if (const json* chosen = host_.defaults.find(StoredKeys::nurserySide);
        chosen && chosen->is_number() && *chosen != 0)
        return;
    if (host_.defaults.boolean(StoredKeys::iconsEnabled) != true)
        return;
    const auto screens = host_.screens.screens();
    if (screens.empty())
        return;
    const Rect frame = FrameRules::toRect(screens.front().frame);
    std::int64_t left = 0, right = 0;
    for (const auto& icon : services.icons->visible()) {
        const double mid = icon.rect.x + icon.rect.w / 2;
        left += mid < frame.minX() + 190;
        right += mid > frame.maxX() - 190;
    }
    // The shelves go to the edge with fewer icons; with a tie to the right.
    const double side = left < right ? -1 : 1;
    if (side != world.nurserySide())
        world.setNurserySide(side);
}

void AppDelegate::tourDuty(double now)
{
    Defaults& d = host_.defaults;
    if (d.boolean(StoredKeys::grownWorldTour) == true || std::trunc(now - launchTime) <= 25 || !world.userActive ||
        presence.hidden)
        return;
    const auto speaker = world.say();
    if (!speaker)
        return;
    if (const json* raw = d.find(StoredKeys::grownWorldTour); raw && !raw->is_boolean())
        Records::keepUnreadable(d, StoredKeys::grownWorldTour, *raw, host_.log);
    d.set(StoredKeys::grownWorldTour, true);
    // Seen once, by new users as by those who had an older version: no
    // "now", and where the menu is.
    overlay->showBubble("Your Claude projects grow bonsai on their terminals. Start a Claude Code session and watch, "
                        "or try 'tuftkin demo'. The menu, with the Garden Journal, is behind the tuft icon in your "
                        "panel (or at the top right of the screen).",
                        *speaker, 16);
    world.receive(Signal::wave);
}

void AppDelegate::dailyPictureDuty(double now)
{
    if (dailyPicturesTaken || std::trunc(now - launchTime) <= 120 || presence.hidden)
        return;
    dailyPicturesTaken = true;
    saveDailyPictures();
}

void AppDelegate::meteorDuty(double elapsed)
{
    // About one shower per 100 minutes of active night.
    if (world.isNight && world.userActive && !world.spectacle && unitDraw() < elapsed / 6000)
        world.requestEvent(SpectacleKind::meteors);
}

void AppDelegate::skyDuty()
{
    const double wall = host_.clocks.wall();
    const double offset = host_.clocks.utcOffset(wall);
    world.month = SkyClock::month(seasonOverride, wall, offset);
    world.isNight = SkyClock::night(nightOverride, wall, offset);
}

void AppDelegate::starWishDuty(double elapsed)
{
    // About once per 40 minutes of active night.
    if (world.isNight && world.userActive && !presence.hidden && unitDraw() < elapsed / 2400)
        wishOnAStar();
}

void AppDelegate::hoursTogetherDuty(double elapsed)
{
    if (paused || presence.hidden || presence.isAway)
        return;
    std::set<std::string> seen;
    for (const auto& c : world.creatures)
        if (seen.insert(c->species.id).second)
            services.bonds->addHours(c->species.id, elapsed / 3600);
}

void AppDelegate::remindersDuty()
{
    if (host_.defaults.boolean(StoredKeys::reminders) != true || focus.inFocusPeriod())
        return;
    const double wall = host_.clocks.wall();
    if (wall - lastReminder <= 2700)
        return;
    world.receive(nextReminderIsWater ? Signal::water : Signal::stretch);
    nextReminderIsWater = !nextReminderIsWater;
    lastReminder = wall;
    schedule(60);
}

void AppDelegate::sleepinessDuty()
{
    const double wall = host_.clocks.wall();
    const std::int64_t hour = SkyClock::localHour(wall, host_.clocks.utcOffset(wall));
    world.sleepyFactor = hour == 23 || hour < 5 ? 3 : 1;
}

void AppDelegate::daysSeenDuty(double now)
{
    if (!gates.daysSeen.due(now))
        return;
    std::set<std::string> seen;
    for (const auto& c : world.creatures)
        if (seen.insert(c->species.id).second)
            services.bonds->markSeenToday(c->species.id);
    services.bonds->save();
}
