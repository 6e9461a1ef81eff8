// Presence and hiding, the focus timer with its garden, and the daily care
// nudges: the delegate's side of the companion's everyday features.

#include "Shell/AppDelegate.h"

#include "Clocks.h"
#include "Companion/CreationLog.h"
#include "Defaults.h"
#include "Input.h"
#include "Store/StoredKeys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>

// ---- Presence ----

bool AppDelegate::hideDuringCalls() const
{
    return host_.defaults.boolean(StoredKeys::hideDuringCalls).value_or(true);
}

void AppDelegate::updatePresence()
{
    const double now = host_.clocks.media();
    const bool callsHide = hideDuringCalls();
    if (!callsHide) {
        inCall = false;
    } else if (now - lastCallCheck >= 3) {
        // Reading the devices walks /proc: at most every 3 s.
        lastCallCheck = now;
        inCall = services.signals->cameraInUse() || services.signals->microphoneInUse();
    }
    // Without an idle reading the user counts as present.
    idleSeconds = host_.input.idleSeconds().value_or(0);
    world.userActive = idleSeconds < 90 && !presence.hidden;
    lowPower = services.signals->lowPowerMode();

    PresenceInput input;
    input.now = host_.clocks.media();
    input.manuallyHidden = manuallyHidden;
    input.inCall = inCall;
    input.hideDuringCalls = callsHide;
    input.idleSeconds = idleSeconds;
    input.lowPower = lowPower;
    for (const PresenceEvent& event : presence.update(input)) {
        if (event.as<PresenceEvent::Hide>()) {
            overlay->setHidden(true);
        } else if (event.as<PresenceEvent::Show>()) {
            overlay->setHidden(false);
            // The hidden time is no step of the world.
            lastTick = host_.clocks.media();
            refreshEnvironment();
            schedule(30);
        } else if (event.as<PresenceEvent::Away>()) {
            world.receive(Signal::sleep);
        } else if (event.as<PresenceEvent::WelcomeBack>()) {
            world.receive(Signal::wake);
            if (currentRate != 60)
                schedule(60);
            later(1.6, [this] { world.receive(Signal::wave); });
            if (world.unreadMail() >= 1)
                later(3.2, [this] {
                    const std::int64_t unread = world.unreadMail();
                    if (unread < 1)
                        return;
                    if (const auto speaker = world.say())
                        overlay->showBubble(unread == 1 ? std::string("A postcard came! \U0001F4EC")
                                                        : std::to_string(unread) + " postcards came! \U0001F4EC",
                                            *speaker, 3);
                });
        }
        services.menu->rebuildMenu();
    }
}

void AppDelegate::later(double delay, std::function<void()> action)
{
    laterActions.push_back({host_.clocks.media() + delay, std::move(action)});
}

void AppDelegate::runDueActions(double now)
{
    // An action may queue another: take the due ones out first.
    std::vector<LaterAction> due;
    auto split = std::stable_partition(laterActions.begin(), laterActions.end(),
                                       [now](const LaterAction& a) { return a.at > now; });
    std::move(split, laterActions.end(), std::back_inserter(due));
    laterActions.erase(split, laterActions.end());
    for (LaterAction& a : due)
        a.action();
}

std::vector<std::filesystem::path> AppDelegate::calendarFiles() const
{
    std::vector<std::filesystem::path> folders;
    if (const auto named = host_.defaults.strings(StoredKeys::calendarFolders)) {
        for (const std::string& f : *named)
            folders.emplace_back(f);
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folders = CalendarFiles::defaultFolders(home);
    }
    return CalendarFiles::find(folders);
}

// ---- Days ----

double AppDelegate::wallNow() const
{
    return host_.clocks.wall();
}

std::string AppDelegate::todayKey() const
{
    const double wall = host_.clocks.wall();
    return CreationLog::dayKey(wall, host_.clocks.utcOffset(wall));
}

std::int64_t AppDelegate::localHour() const
{
    const double wall = host_.clocks.wall();
    const double local = std::fmod(std::fmod(wall + host_.clocks.utcOffset(wall), 86400) + 86400, 86400);
    return static_cast<std::int64_t>(local / 3600);
}

// ---- Focus ----

void AppDelegate::wireFocus()
{
    focus.onFocusStart = [this] {
        world.setFocusMode(true);
        garden.begin(focus.focusMinutes, host_.clocks.wall());
        if (const auto speaker = world.say())
            overlay->showBubble("I planted a seed in the Focus Garden. Let's grow it! \U0001F331", *speaker, 4);
        services.menu->rebuildMenu();
    };
    focus.onBreakStart = [this] {
        focusLog.record(focus.focusMinutes, todayKey());
        focusSessionForTheTroupe();
        services.bonds->save();
        world.receive(Signal::pass);
        schedule(60);
        plantFinished(garden.finish(0, todayKey()));
        services.menu->rebuildMenu();
    };
    focus.onBreakEnd = [this] {
        world.receive(Signal::done);
        services.menu->rebuildMenu();
    };
}

void AppDelegate::focusSessionForTheTroupe()
{
    // Each species kept the user company once, however many of it are out.
    std::set<std::string> counted;
    for (const auto& c : world.creatures) {
        const std::string& id = c->species.id;
        if (!counted.insert(id).second)
            continue;
        const std::int64_t before = services.bonds->bond(id).level();
        services.bonds->addFocusSession(id);
        const Bond after = services.bonds->bond(id);
        if (after.level() > before) {
            world.setBond(after.strength(), id);
            overlay->bondLevelUp(*c);
        }
    }
}

void AppDelegate::startFocus(double minutes)
{
    focus.startFocus(minutes, host_.clocks.wall());
}

void AppDelegate::stopFocus()
{
    plantFinished(garden.finish(300, todayKey()));
    focus.stop();
    world.setFocusMode(false);
    // The calm ends for everyone: whoever dozed off during the session wakes.
    world.receive(Signal::wake);
    services.menu->rebuildMenu();
}

void AppDelegate::plantFinished(const std::optional<FocusPlant>& plant)
{
    if (!plant)
        return;
    // A stored kind may lie outside the names: such a plant is not celebrated.
    const auto name = FocusGardenModel::plantName(plant->kind);
    if (!name)
        return;
    const std::string text = plantFinishedText(std::string(*name), plant->stage);
    if (const auto speaker = world.say())
        overlay->showBubble(text, *speaker, 4);
    overlay->focusGardenBurst(OverlayController::GardenBurst::harvest);
}

void AppDelegate::waterGarden()
{
    garden.water(todayKey());
    overlay->focusGardenBurst(OverlayController::GardenBurst::water);
    if (const auto speaker = world.say()) {
        static constexpr std::array<const char*, 3> remarks{"Ahh, the plants love that \U0001F4A7",
                                                            "Fresh water! \U0001F33F",
                                                            "The garden says thank you \U0001F4A7"};
        overlay->showBubble(remarks[static_cast<std::size_t>(draw() % remarks.size())], *speaker, 2.6);
    }
    services.menu->rebuildMenu();
}

void AppDelegate::giveSnack()
{
    for (const auto& c : world.creatures) {
        const auto ideas = world.ideas(*c);
        if (std::find(ideas.begin(), ideas.end(), Idea::snack) == ideas.end())
            continue;
        if (world.ask(*c, Idea::snack)) {
            overlay->ecoFX().handle(world.drainEcoEvents());
            snackGiven(c->id);
        }
        return;
    }
    if (const auto speaker = world.say())
        overlay->showBubble("Wake us up first! \U0001F634", *speaker, 2);
}

void AppDelegate::snackGiven(std::int64_t id)
{
    const std::string today = todayKey();
    const bool fedBefore = garden.care.fedToday(today);
    const auto milestone = garden.fed(today);
    world.machineSignal(MachineSignal::Fed{});
    if (milestone) {
        overlay->showBubble(std::to_string(*milestone) + "-day snack streak! You're the best \U0001F49A", id, 4);
        if (const Creature* c = world.creature(id))
            overlay->celebrateAt(*c);
        world.receive(Signal::dance);
    } else if (!fedBefore) {
        // Only the day's first snack is thanked: another one that day is
        // eaten quietly.
        const std::int64_t streak = garden.streak(today);
        overlay->showBubble(streak < 2 ? std::string("Yum, thank you! \U0001F353")
                                       : "Yum! " + std::to_string(streak) + " days in a row \U0001F353",
                            id, 2.6);
    }
    services.menu->rebuildMenu();
}

// ---- Care ----

void AppDelegate::careTick(double elapsed)
{
    const double now = host_.clocks.media();

    if (focus.inFocusPeriod() && garden.run) {
        bool distracted = false;
        if (!presence.isAway)
            if (const auto front = services.windows->frontmost(); front && !front->isOwn)
                distracted = Distraction::isDistracting(front->appID, front->title);
        const int result = garden.advance(std::min(elapsed, 5.0), distracted);
        if (result == -1) {
            world.machineSignal(MachineSignal::FocusBack{});
        } else if (result == 1) {
            world.machineSignal(MachineSignal::Distracted{});
            const bool signHeld = std::any_of(world.creatures.begin(), world.creatures.end(),
                                              [](const auto& c) { return c->sign == HeldSign::waiting; });
            if (!signHeld)
                if (const auto speaker = world.say())
                    overlay->showBubble("Your seedling is waiting for you \U0001F331", *speaker, 3);
        }
    }

    const bool quiet = paused || presence.hidden || presence.isAway || focus.inFocusPeriod() || inCall;

    if (now - lastMusicCheck >= 6) {
        lastMusicCheck = now;
        if (!quiet && services.signals->musicPlaying())
            world.machineSignal(MachineSignal::Music{});
    }

    if (now - lastMeetingCheck >= 30) {
        lastMeetingCheck = now;
        if (!presence.hidden)
            if (const auto title = meetings.upcoming(5, host_.clocks.wall())) {
                overlay->setMeetingTitle(*title);
                world.machineSignal(MachineSignal::MeetingSoon{});
            }
    }

    if (now - lastCareCheck >= 60) {
        lastCareCheck = now;
        if (world.userActive && idleSeconds < 120 && !quiet) {
            if (garden.hungry(todayKey(), localHour()) && now - lastHungryNudge > 7200) {
                lastHungryNudge = now;
                world.machineSignal(MachineSignal::Hungry{});
            }
            if (localHour() <= 3 && now - lastBedtimeNudge > 2700) {
                lastBedtimeNudge = now;
                world.machineSignal(MachineSignal::LateNight{});
            }
        }
    }
}
