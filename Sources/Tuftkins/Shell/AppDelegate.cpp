#include "Shell/AppDelegate.h"

#include "Clocks.h"
#include "Companion/ClaudeBuddy.h"
#include "DayText.h"
#include "Defaults.h"
#include "Engine/WindowRefresh.h"
#include "FrameTimer.h"
#include "Input.h"
#include "Keepsakes/TimeLapse.h"
#include "Overlay/JobText.h"
#include "Screens.h"
#include "Sensing/X11Sensing.h"
#include "Shell/FrameRules.h"
#include "Shell/Roster.h"
#include "Store/HomeRecord.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"
#include "Store/WinFlagRecord.h"
#include "SystemRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <unistd.h>
#include <set>

using nlohmann::json;

namespace {

bool allFinite(const std::vector<Postcard>& cards)
{
    for (const auto& c : cards)
        if (!std::isfinite(c.at))
            return false;
    return true;
}

bool allFinite(const std::vector<WinFlag>& flags)
{
    for (const auto& f : flags)
        if (!std::isfinite(f.offset))
            return false;
    return true;
}

template <class T>
std::optional<std::vector<T>> decodeArray(const json& j)
{
    if (!j.is_array())
        return std::nullopt;
    return j.get<std::vector<T>>();  // throws on a wrong member type
}

}  // namespace

AppDelegate::AppDelegate(AppHost host, AppServices s)
    : host_(std::move(host)), world(host_.seed), lastTick(host_.clocks.media()),
      perf(host_.perfEnabled, host_.clocks.media(), host_.cpuSeconds, host_.print),
      lastHousekeeping(host_.clocks.media()), lastReminder(host_.clocks.wall()), launchTime(host_.clocks.media()),
      services(std::move(s))
{
    lastMorning = host_.defaults.string(StoredKeys::lastMorning).value_or("");
    lastEvening = host_.defaults.string(StoredKeys::lastEvening).value_or("");
    const Clocks& clocks = host_.clocks;
    companion = std::make_unique<CompanionAI>(CompanionAIHost{
        host_.defaults, std::move(services.messagesNet), std::move(services.secrets), host_.environmentKey,
        [&clocks] { return clocks.wall(); },
        [&clocks] {
            const double wall = clocks.wall();
            const double local = std::fmod(std::fmod(wall + clocks.utcOffset(wall), 86400) + 86400, 86400);
            return static_cast<std::int64_t>(local / 3600);
        },
        [] { return static_cast<double>(systemRandom64() >> 11) * 0x1.0p-53; }, services.soon, host_.log});
}

AppDelegate::~AppDelegate() = default;

std::pair<std::string, std::string> AppDelegate::noSpeciesAlert()
{
    const auto user = SpriteLibrary::userFolder();
    return {"No Tuftkin sprites found", "Expected sprite sheets in the app's Species folder or " +
                                            (user ? user->string() : std::string("Tuftkins/Species")) + "."};
}

AppDelegate::Launched AppDelegate::applicationDidFinishLaunching()
{
    world.setLaunchSwitches();

    species = host_.loadSpecies ? host_.loadSpecies() : SpriteLibrary::SpeciesByID{};
    if (species.empty())
        return Launched::noSpecies;
    if (!spawnListNamesASpecies())
        return Launched::noSpawnedSpecies;

    overlay = services.makeOverlay ? services.makeOverlay(world, species) : std::make_unique<OverlayController>();
    overlay->setIcons(services.icons.get());
    // The overlay is the delegate's own and goes before it does, so its
    // callbacks never outlive the delegate they call.
    overlay->onDoubleClick = [this](std::int64_t id) { sayHello(id); };
    overlay->onRightClick = [this](std::int64_t id) { showAskMenu(id); };
    overlay->onWorkerClicked = [this](const Creature& c) { focusSession(c); };
    overlay->describeJob = [](const Job& job, bool dozing) { return PropArt::describe(job, dozing); };
    seedBook = std::make_unique<SeedBook>(host_.defaults, host_.clocks, host_.log);
    overlay->ecoFX().setSiteHooks(siteHooks());
    refreshEnvironment();
    restoreWorld();
    restoreRoster();
    setUpCompanion();
    wireFocus();
    wireDock();
    // The links come last: an arrival needs the overlay, the roster and the menu.
    services.links->launch(linksSide_);
    overlay->setFocusGarden(&garden, [this] { return garden.garden.thirsty(todayKey(), localHour()); });
    if (std::find(host_.arguments.begin(), host_.arguments.end(), "--focus-demo") != host_.arguments.end()) {
        focus.breakMinutes = 0.25;
        startFocus(0.25);
    }
    services.menu->setUp();
    schedule(60);
    return Launched::running;
}

void AppDelegate::wireDock()
{
    DockWatcher& dock = *services.dock;
    dock.onChange = [this](const std::vector<DockIcon>& icons) { world.dockIcons = icons; };
    dock.onOpened = [this](const std::string& app) {
        world.dockAppOpened(app);
        schedule(60);
    };
    dock.onQuit = [this](const std::string& app) {
        world.dockAppQuit(app);
        schedule(60);
    };
    dock.onBadge = [this](const std::string& app) {
        world.dockBadgeAppeared(app);
        schedule(60);
    };
}

void AppDelegate::screensChanged()
{
    if (!overlay)
        return;
    overlay->rebuildScreens();
    refreshEnvironment();
}

void AppDelegate::workspaceChanged()
{
    if (overlay)
        refreshEnvironment();
}

void AppDelegate::restoreWorld()
{
    Defaults& d = host_.defaults;
    const auto log = host_.log;

    const auto grove = Records::readGrove(d, StoredKeys::grove, log);
    world.loadGrove(std::make_shared<Grove>(grove.value_or(Grove{})));

    // Values with a range in the model are kept inside it. A moss value of
    // another type reads as absent, and is kept aside before the next save
    // writes over it.
    world.mossMinutes = std::clamp(Records::readNumber(d, StoredKeys::moss, log).value_or(45), 0.0, World::mossMax);
    world.mossCare = std::clamp(Records::readNumber(d, StoredKeys::mossCare, log).value_or(1.0), 0.0, 1.0);
    world.houseDaisies =
        std::clamp<std::int64_t>(d.integer(StoredKeys::houseDaisies).value_or(0), 0, World::daisiesMax);
    HomeRecord::restore(d, world, log);
    if (const auto seeds = d.string(StoredKeys::houseSeeds))
        world.setSeedTinSaved(*seeds);
    const auto share = [&d](const char* key) {
        const double v = d.number(key).value_or(0);
        return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
    };
    world.porchLeaves = share(StoredKeys::houseLeaves);
    world.roofSnow = share(StoredKeys::houseSnow);
    world.fireflyJar = std::clamp<std::int64_t>(d.integer(StoredKeys::houseJar).value_or(0), 0, World::jarMax);
    if (auto flags = WinFlagRecord::read(d, log))
        world.loadWinFlags(std::move(*flags));
    world.houseDaisiesDay = d.integer(StoredKeys::houseDaisiesDay).value_or(0);

    const auto sprite = host_.houseSprite;
    world.refitHouses([sprite](const House& h) { return FrameRules::houseFit(h, sprite); });

    const double side = d.number(StoredKeys::nurserySide).value_or(1);
    world.setNurserySide(side == 0 || !std::isfinite(side) ? 1 : side);

    const auto book = Records::readBonsaiBook(d, StoredKeys::bonsai, log);
    world.loadBonsai(book.value_or(BonsaiBook{}));
}

void AppDelegate::applicationWillTerminate()
{
    // Everything the running system saves now and then is saved once more,
    // so a quit between two periodic saves loses nothing.
    if (!overlay)
        return;  // never launched: nothing was restored, nothing to save
    // Sessions in flight end with the process: their records are logged
    // (and recapped) now rather than lost.
    control.endAllSessions();
    services.links->sendGuestsHome();
    saveGrove();
    saveMoss();
    saveBonsai();
    saveRoster();
    services.bonds->save();
    host_.defaults.flushAll();
}

// ---- Frame pipeline ----

void AppDelegate::schedule(double rate)
{
    if (rate == currentRate)
        return;
    currentRate = rate;
    overlay->setTickRate(rate);
    if (timer_)
        timer_->start(1.0 / rate, 0.2 / rate);
}

// ---- One creature, on the overlay ----

void AppDelegate::sayHello(std::int64_t id)
{
    Creature* c = world.creature(id);
    if (!c)
        return;
    world.sayHello(*c);
    const std::int64_t days = services.bonds->daysTogether(c->species.id);
    const std::string line =
        days < 2 ? "We met today!" : "We've been together " + std::to_string(days) + " days.";
    const auto spot = services.bonds->favouriteSpot(c->species.id);
    const std::string spotPart = spot ? " Favourite spot: " + *spot + "." : "";
    overlay->showBubble("Hi, I'm " + c->species.name + "! " + line + spotPart, id, 6);
    schedule(60);
}

void AppDelegate::showAskMenu(std::int64_t id)
{
    if (world.creature(id))
        services.menu->popUpCreatureMenu(id);
}

void AppDelegate::focusSession(const Creature& c)
{
    if (!c.job || !c.job->windowID)
        return;
    const std::int64_t id = *c.job->windowID;
    if (id < 0 || id > std::numeric_limits<std::uint32_t>::max())
        return;
    const auto window = static_cast<std::uint32_t>(id);
    if (!services.raiser->ownerPID(window))
        return;
    overlay->showBubble("This way! \u2192", c.id, 1.5);
    services.raiser->raise(window);
}

bool AppDelegate::soundsAllowed() const
{
    return host_.defaults.boolean(StoredKeys::soundsEnabled).value_or(false) && !focus.inFocusPeriod() &&
           !presence.hidden && !paused;
}

bool AppDelegate::epicEvents() const
{
    return host_.defaults.boolean(StoredKeys::epicEvents).value_or(true);
}

void AppDelegate::requestClip(const std::string& name, double seconds, bool& requested)
{
    if (requested)
        return;
    if (!host_.defaults.boolean(StoredKeys::senseClips).value_or(false) || !services.sense->captureAllowed() ||
        services.sense->recording())
        return;
    requested = true;
    services.sense->startClip(name, host_.clocks.media() + seconds);
}

void AppDelegate::tick()
{
    const double now = host_.clocks.media();
    const double dt = now - lastTick;
    lastTick = now;

    if (now - lastHousekeeping >= 1) {
        housekeeping(now - lastHousekeeping);
        lastHousekeeping = now;
    }
    takeLeave(now);
    runDueActions(now);

    overlay->setPaused(paused);
    overlay->setHidden(presence.hidden.has_value());
    if (paused || presence.hidden) {
        if (presence.hidden)
            schedule(2);
        return;
    }

    const double windowChangeAge = now - lastWindowChange;
    if (now - lastWindowPoll >= WindowRefresh::refreshInterval(windowChangeAge, WindowRefresh::anyBusy(world)))
        refreshEnvironment();

    // Each read of the pointer is a request to the X server and its reply:
    // read only as often as what follows the pointer needs.
    const bool readPointer = FrameRules::pointerDue(
        {now - lastPointerRead, overlay->dragging(), liftKeysSince.has_value() || world.lift.has_value()}, world);
    if (readPointer) {
        lastPointer = host_.input.pointer();
        lastPointerRead = now;
    }
    const PointerState& pointer = lastPointer;
    world.cursor = pointer.position ? std::optional<Vec2>(Vec2{pointer.position->x, pointer.position->y})
                                    : std::nullopt;
    world.cursorStale = !readPointer;
    world.wallClock = host_.clocks.wall();
    world.utcOffset = host_.clocks.utcOffset(world.wallClock);

    const bool chord = pointer.control && pointer.option && !pointer.shift && !pointer.command && !pointer.button &&
                       !paused && !manuallyHidden;
    if (chord && !liftKeysSince)
        liftKeysSince = now;
    if (!chord)
        liftKeysSince.reset();
    if (chord && now - *liftKeysSince >= 0.5) {
        world.setLift(world.cursor);
        schedule(60);
    } else if (world.lift) {
        world.setLift(std::nullopt);
        schedule(60);
    }

    world.step(dt);

    const bool showcase = services.showcase->running();
    const double date = world.wallClock;
    DayLog& dayLog = *services.dayLog;
    SpectacleRenderer& fx = overlay->fx();
    bool clipRequested = false;

    {
        const auto events = world.drainEvents();
        trackBond(events);
        overlay->handle(events);
    }
    {
        const auto events = world.drainGroveEvents();
        fx.handle(events);
        bool save = false;
        for (const GroveEvent& e : events) {
            if (!showcase) {
                if (e.as<GroveEvent::Fed>())
                    dayLog.add([](DayLogDay& d) { d.tasks += 1; }, date);
                if (e.as<GroveEvent::HouseAdded>()) {
                    dayLog.add([](DayLogDay& d) { d.houses += 1; }, date);
                    if (soundsAllowed())
                        services.sounds->play(GardenSounds::Cue::house);
                }
            }
            if (e.as<GroveEvent::Fed>() || e.as<GroveEvent::Planted>() || e.as<GroveEvent::Wish>() ||
                e.as<GroveEvent::HouseAdded>() || e.as<GroveEvent::CornerCleared>())
                save = true;
        }
        if (save)
            saveGrove();
    }
    fx.handle(world.drainSpectacleEvents());
    overlay->handleClaude(world.drainClaudeEvents());
    if (const auto events = world.drainBonsaiEvents(); !events.empty()) {
        overlay->bonsaiFX().handle(events);
        bonsaiDirty = true;
        if (soundsAllowed())
            for (const BonsaiEvent& e : events) {
                if (e.as<BonsaiEvent::Sprouted>())
                    services.sounds->play(GardenSounds::Cue::sprout);
                else if (e.as<BonsaiEvent::Milestone>())
                    services.sounds->play(GardenSounds::Cue::milestone);
                else if (const auto* g = e.as<BonsaiEvent::Grew>()) {
                    if (g->part == "bloom")
                        services.sounds->play(GardenSounds::Cue::bloom);
                    else if (g->part == "fruit")
                        services.sounds->play(GardenSounds::Cue::fruit);
                }
            }
        if (!showcase) {
            std::map<std::string, std::int64_t> leaves;
            std::int64_t total = 0;
            for (const BonsaiEvent& e : events)
                if (const auto* g = e.as<BonsaiEvent::Grew>(); g && g->part == "leaf") {
                    ++leaves[g->project];
                    ++total;
                }
            if (total >= 1)
                dayLog.add(
                    [&](DayLogDay& d) {
                        d.edits += total;
                        if (!d.projects)
                            d.projects.emplace();
                        for (const auto& [project, n] : leaves)
                            (*d.projects)[project] += n;
                    },
                    date);
        }
    }
    fx.handle(world.drainBuildEvents());
    fx.handle(world.drainTerrainEvents());
    {
        const auto events = world.drainExpeditionEvents();
        fx.handle(events);
        bool gemFromChest = false;
        for (const ExpeditionEvent& e : events) {
            if (const auto* started = e.as<ExpeditionEvent::Started>())
                requestClip(started->goal.as<ExpeditionGoal::Summit>() ? "Summit" : "Treasure run", 26,
                            clipRequested);
            if (e.as<ExpeditionEvent::ChestOpened>())
                gemFromChest = true;
        }
        // A chest's gem is in the grove at once, so a quit cannot lose it.
        if (gemFromChest)
            saveGrove();
    }
    {
        const auto events = world.drainTeamEvents();
        fx.handle(events);
        for (const TeamEvent& e : events)
            if (e.as<TeamEvent::BoostStarted>())
                requestClip("Boost", 12, clipRequested);
    }
    {
        const auto moss = world.drainMossEvents();
        const auto sprouts = world.drainSproutEvents();
        fx.handle(moss);
        fx.handle(sprouts);
        services.scrapbook->record(sprouts, moss, dayLog);
    }
    fx.handle(world.drainGardenEvents());
    overlay->ecoFX().handle(world.drainEcoEvents());
    {
        const auto events = world.drainHomeEvents();
        overlay->ecoFX().handle(events);
        if (!showcase && !events.empty())
            recordHome(events);
    }

    updateTyping();
    fx.handle(world.drainPlanEvents());

    services.sense->tick([this] { return frontWindowForSense(); });
    services.sense->clipTick();
    watchTheMac();

    if (const double t = host_.clocks.media(); t - lastMossSave > 30) {
        lastMossSave = t;
        saveMoss();
    }
    if (const double t = host_.clocks.media(); t - lastDoorCheck > 5) {
        lastDoorCheck = t;
        services.links->updateDoor();
    }
    // Crossing out reads (and then forgets) a guest's owner: a friend's
    // creature goes home as the friend's, not as one of ours.
    for (const auto& c : world.creaturesPastDoor())
        services.links->crossOut(c);
    {
        const auto events = world.drainMerchantEvents();
        fx.handle(events);
        for (const MerchantEvent& e : events)
            if (e.as<MerchantEvent::Sold>()) {
                saveGrove();
                services.menu->rebuildMenu();
                break;
            }
    }
    {
        const auto events = world.drainAdventureEvents();
        fx.handle(events);
        std::int64_t gems = 0;
        for (const AdventureEvent& e : events) {
            if (const auto* f = e.as<AdventureEvent::FerryCrossed>())
                services.links->ferryCrossedOut(f->riders, f->riderIDs, f->yFrac);
            if (e.as<AdventureEvent::GemFound>())
                ++gems;
        }
        if (gems > 0) {
            saveGrove();
            services.menu->rebuildMenu();
            if (soundsAllowed())
                services.sounds->play(GardenSounds::Cue::gem);
            if (!showcase)
                dayLog.add([gems](DayLogDay& d) { d.gems += gems; }, date);
        }
    }
    overlay->render();
    overlay->updateClickThrough();
    perf.tick(now, currentRate);

    FrameRules::RateInputs in;
    in.windowChangeAge = windowChangeAge;
    in.dragging = overlay->dragging();
    in.lifting = world.lift.has_value();
    in.desired = world.desiredTickRate();
    in.bubbles = overlay->showsBubbles();
    in.fastScene = FrameRules::fastScene(world) || showcase;
    in.propsOrBalloons = overlay->showsProps() || overlay->showsBalloons();
    in.away = presence.isAway;
    in.lowPower = lowPower;
    schedule(FrameRules::nextRate(in));
}

void AppDelegate::refreshEnvironment()
{
    const double now = host_.clocks.media();
    lastWindowPoll = now;
    Defaults& d = host_.defaults;

    std::vector<WindowInfo> windows = services.windows->snapshot();
    if (d.boolean(StoredKeys::senseText).value_or(false))
        FrameRules::applyRecognisedLines(windows, [this](std::int64_t id) { return services.sense->spans(id); });

    std::map<std::int64_t, Rect> signature;
    for (const WindowInfo& w : windows)
        signature[w.id] = w.frame;
    if (signature != lastWindowSignature) {
        if (FrameRules::windowUnderCreatureChanged(lastWindowSignature, signature, world))
            lastWindowChange = now;
        lastWindowSignature = std::move(signature);
    }

    std::vector<Surface> icons;
    if (d.boolean(StoredKeys::iconsEnabled).value_or(false)) {
        services.icons->updateVisibility(windows);
        icons = services.icons->surfaces(overlay ? overlay->liftedIcons() : std::set<std::int64_t>{});
    }
    const auto controls = services.controls->surfaces(now);
    icons.insert(icons.end(), controls.begin(), controls.end());
    if (!icons.empty() || !world.iconSurfaces.empty())
        world.iconSurfaces = std::move(icons);

    const std::vector<ScreenInfo> hostScreens = host_.screens.screens();
    const bool compact = services.windows->fullScreenSpace() || host_.clocks.media() < compactPreviewUntil;
    std::vector<Rect> screens;
    std::vector<std::optional<MenuBar>> bars;
    if (compact) {
        world.setNotchHome(FrameRules::cornerHome(hostScreens));
        for (const ScreenInfo& s : hostScreens)
            screens.push_back(Rect{s.frame.x, s.frame.y, s.frame.w, s.frame.h - s.topInset});
    } else {
        world.setNotchHome(FrameRules::notchHome(hostScreens));
        for (const ScreenInfo& s : hostScreens)
            screens.push_back(FrameRules::toRect(s.visible));
        bars = services.menuBars->bars(screens.size());
    }
    world.setEnvironment(screens, windows, bars);
    // Nothing of the troupe over a panel. A full-screen window in front
    // covers the first screen's panels itself, and the compact perches sit
    // in its corners.
    std::vector<OverlayController::UsableArea> areas;
    for (std::size_t i = compact ? 1 : 0; i < hostScreens.size(); ++i)
        areas.push_back({FrameRules::toRect(hostScreens[i].frame), FrameRules::toRect(hostScreens[i].visible)});
    if (overlay)
        overlay->keepInside(areas);
    if (compact != world.compact()) {
        world.setCompact(compact);
        schedule(60);
    }
}

std::optional<ScreenSense::FrontWindow> AppDelegate::frontWindowForSense()
{
    if (!host_.defaults.boolean(StoredKeys::senseText).value_or(false))
        return std::nullopt;
    const auto pid = services.windows->frontmostPID();
    if (!pid || *pid == static_cast<std::int64_t>(::getpid()))
        return std::nullopt;
    const auto list = services.windows->windowList();
    if (!list)
        return std::nullopt;
    return FrameRules::pickFrontWindow(*list, *pid);
}

bool AppDelegate::saveDailyPictures()
{
    if (host_.home.empty())
        return false;
    return TimeLapse::saveToday(world, species, host_.home, host_.clocks.wall());
}

void AppDelegate::trackBond(const std::vector<WorldEvent>& events)
{
    const auto ups = services.bonds->track(events, [this](std::int64_t id) -> std::optional<std::string> {
        const Creature* c = world.creature(id);
        return c ? std::optional<std::string>(c->species.id) : std::nullopt;
    });
    for (const auto& up : ups) {
        world.setBond(up.strength, up.speciesID);
        if (const Creature* c = world.creature(up.creatureID))
            overlay->bondLevelUp(*c);
    }
    if (!ups.empty())
        services.menu->rebuildMenu();
}

void AppDelegate::updateStatusItem(double now)
{
    std::vector<Job> jobs;
    for (const auto& c : world.creatures)
        if (c->job)
            jobs.push_back(*c->job);
    std::int64_t workerless = 0;
    if (const ClaudeBuddy* buddy = control.buddy())
        for (const auto& [id, session] : buddy->sessions())
            workerless += session.creatureID ? 0 : 1;
    const auto change = statusLook.update(now, jobs, world.clock, focus.label(host_.clocks.wall()), workerless);
    if (change.logo)
        services.menu->showLogo(*change.logo);
    if (change.title)
        services.menu->showTitle(*change.title);
    services.menu->housekeeping();
}

WorkSiteHooks AppDelegate::siteHooks()
{
    WorkSiteHooks hooks;
    hooks.localHour = [this] {
        const double wall = host_.clocks.wall();
        const double local = std::fmod(std::fmod(wall + host_.clocks.utcOffset(wall), 86400) + 86400, 86400);
        return static_cast<int>(local / 3600);
    };
    hooks.dayText = [this] { return mediumDateText(host_.clocks.wall()); };
    hooks.unixTime = [this] { return host_.clocks.wall(); };
    // The window boxes record their blooms here, each once, as they see them.
    hooks.recordPlant = [this](const Plant& plant) { return seedBook && seedBook->record(plant); };
    hooks.kindsFound = [this] { return seedBook ? seedBook->found() : std::int64_t{0}; };
    hooks.onGardenChange = [this] { services.menu->rebuildMenu(); };
    hooks.visibleTop = [this](const Rect& frame) -> std::optional<double> {
        for (const ScreenInfo& s : host_.screens.screens())
            if (FrameRules::toRect(s.frame) == frame) {
                const Rect visible = FrameRules::toRect(s.visible);
                return visible.maxY();
            }
        return std::nullopt;
    };
    if (host_.houseSprite)
        hooks.houseSprite = host_.houseSprite;
    return hooks;
}

void AppDelegate::gardenRituals(double now)
{
    if (!world.userActive || world.compact() || presence.hidden || !gates.rituals.due(now))
        return;
    const double wall = host_.clocks.wall();
    const double offset = host_.clocks.utcOffset(wall);
    const std::string today = localDayKey(wall, offset);
    const double local = std::fmod(std::fmod(wall + offset, 86400) + 86400, 86400);
    const auto hour = static_cast<std::int64_t>(std::floor(local / 3600));
    Defaults& d = host_.defaults;
    // A stored value that is no day key is kept aside before it is replaced.
    const auto storeToday = [&](const std::string& key) {
        if (const json* raw = d.find(key); raw && !raw->is_string())
            Records::keepUnreadable(d, key, *raw, host_.log);
        d.set(key, today);
    };
    if (hour == 12 && d.string(StoredKeys::lastPicnic) != today) {
        if (world.startPicnic())
            storeToday(StoredKeys::lastPicnic);
    } else if (hour <= 3 && d.string(StoredKeys::lastBlanket) != today) {
        const PointerState pointer = host_.input.pointer();
        double x = world.screens.empty() ? 0 : world.screens.front().x + world.screens.front().w / 2;
        if (pointer.position)
            x = pointer.position->x;
        if (world.bringBlanket(x))
            storeToday(StoredKeys::lastBlanket);
    }
}

void AppDelegate::updateTyping()
{
    const double now = host_.clocks.media();
    if (now - typing.lastCheck < 0.25)
        return;  // the key state is read only when the watch looks at it
    typing.update(now, host_.input.secondsSinceKeyPress(now), world);
}

void AppDelegate::watchTheMac()
{
    if (machine.screenshot(services.windows->screenshotToolVisible(), world))
        schedule(60);
    machine.battery(
        host_.clocks.media(),
        [this]() -> std::optional<MachineWatch::Battery> {
            const auto b = services.signals->battery();
            if (!b)
                return std::nullopt;
            return MachineWatch::Battery{b->percent, b->charging};
        },
        world);
}

// ---- Records ----

void AppDelegate::saveGrove()
{
    // During a demo the world holds the demo's grove: the user's own, held
    // aside, is what gets stored, so quitting mid-demo loses nothing.
    if (const auto held = services.showcase->held()) {
        if (held->grove)
            host_.defaults.set(StoredKeys::grove, *held->grove);
        return;
    }
    try {
        host_.defaults.set(StoredKeys::grove, Records::encodeGrove(*world.grove));
    } catch (const json::exception&) {
        // A number JSON cannot hold: the stored grove stays.
    }
}

void AppDelegate::saveMoss()
{
    // What changes by itself at rest (moss care fading, rain in the barrel,
    // leaves and snow settling, the crops growing, the troupe's own daisies,
    // suppers and chores) rides along with the next write of a change the
    // user would miss, and goes out at quit and once an hour. The seed tin,
    // the mail and the task flags are such changes.
    Defaults& d = host_.defaults;
    d.setDrifting(StoredKeys::moss, world.mossMinutes);
    d.setDrifting(StoredKeys::mossCare, world.mossCare);
    d.setDrifting(StoredKeys::houseDaisies, world.houseDaisies);
    d.setDrifting(StoredKeys::housePantry, world.pantry);
    d.setDrifting(StoredKeys::houseCare, world.homeCare);
    d.setDrifting(StoredKeys::houseBarrel, world.rainBarrel);
    d.setDrifting(StoredKeys::housePatch, world.patchSaved());
    d.setDrifting(StoredKeys::houseLeaves, world.porchLeaves);
    d.setDrifting(StoredKeys::houseSnow, world.roofSnow);
    std::vector<std::pair<std::string, json>> values{{StoredKeys::houseSeeds, world.seedTinSaved()},
                                                     {StoredKeys::houseJar, world.fireflyJar}};
    if (allFinite(world.mailbox))
        values.emplace_back(StoredKeys::houseMail, json(world.mailbox));
    if (allFinite(world.winFlags)) {
        values.emplace_back(StoredKeys::winFlags, json(world.winFlags));
        world.winFlagsChanged = false;
    }
    d.setDrifting(StoredKeys::houseDaisiesDay, world.houseDaisiesDay);
    d.set(std::move(values));
}

void AppDelegate::saveBonsai()
{
    const auto held = services.showcase->held();
    try {
        host_.defaults.set(StoredKeys::bonsai, Records::encodeBonsaiBook(held ? held->book : world.bonsaiBook));
    } catch (const json::exception&) {
        // The stored book stays; the next change or minute tries again.
    }
    bonsaiDirty = false;
}

Showcase& AppDelegate::ensureShowcase()
{
    if (showcaseMade)
        return *services.showcase;
    showcaseMade = true;
    ShowcaseHost showcaseHost{
        world,
        [this](const ControlQuery& hook) { control.claudeBuddy(hook); },
        [this] { return services.windows->snapshot(); },
        [this] { return host_.screens.screens(); },
        [this](std::int32_t pid) { return control.terminalWindowOf(pid); },
        [this] { return host_.clocks.wall(); },
        [this] { return host_.clocks.media(); },
        [](std::function<void()> fire) { return makeQtFrameTimer(std::move(fire)); },
        [](const World& w) { return Records::encodeGrove(*w.grove); },
        [](World& w, const json& stored) {
            auto grove = Records::decodeGrove(stored);
            if (!grove)
                return false;
            w.loadGrove(std::make_shared<Grove>(std::move(*grove)));
            return true;
        }};
    services.showcase = std::make_unique<Showcase>(std::move(showcaseHost));
    services.showcase->onFinish = [this] { services.menu->rebuildMenu(); };
    return *services.showcase;
}

void AppDelegate::recordHome(const std::vector<HomeEvent>& events)
{
    std::int64_t harvests = 0, birds = 0, suppers = 0, lanterns = 0;
    for (const HomeEvent& e : events) {
        harvests += e.as<HomeEvent::Harvested>() != nullptr;
        birds += e.as<HomeEvent::BirdLanded>() != nullptr;
        suppers += e.as<HomeEvent::Supper>() != nullptr;
        lanterns += e.as<HomeEvent::LanternHung>() != nullptr;
    }
    if (harvests + birds + suppers + lanterns < 1)
        return;
    services.dayLog->add(
        [=](DayLogDay& d) {
            d.harvests = d.harvests.value_or(0) + harvests;
            d.birds = d.birds.value_or(0) + birds;
            d.suppers = d.suppers.value_or(0) + suppers;
            d.lanterns = d.lanterns.value_or(0) + lanterns;
        },
        host_.clocks.wall());
}

namespace {

std::string joined(const std::vector<std::string>& ids)
{
    std::string out;
    for (const auto& id : ids)
        out += (out.empty() ? "" : ", ") + id;
    return out;
}

std::set<std::string> loadedIDs(const SpriteLibrary::SpeciesByID& species)
{
    std::set<std::string> ids;
    for (const auto& [id, s] : species)
        ids.insert(id);
    return ids;
}

}  // namespace

bool AppDelegate::spawnListNamesASpecies() const
{
    const auto spawn = Roster::spawnArgument(host_.arguments);
    if (!spawn)
        return true;
    const std::set<std::string> loaded = loadedIDs(species);
    const auto unknown = Roster::unknown(*spawn, loaded);
    if (unknown.empty())
        return true;
    if (host_.log)
        host_.log("tuftkins: --spawn: no species called " + joined(unknown) + " (the species here: " +
                  joined(std::vector<std::string>(loaded.begin(), loaded.end())) + ")");
    return std::any_of(spawn->begin(), spawn->end(), [&loaded](const std::string& id) { return loaded.count(id) > 0; });
}

void AppDelegate::restoreRoster()
{
    // An entry that is no text costs only itself; the lists are rewritten
    // from what was read, so the stored ones are kept aside first.
    const auto stored = [this](const std::string& key) {
        return Records::readStrings(host_.defaults, key, host_.log).value_or(std::vector<std::string>{});
    };
    const auto spawn = Roster::spawnArgument(host_.arguments);
    const std::vector<std::string> requested = spawn ? *spawn : stored(StoredKeys::roster);
    auto restored =
        Roster::restore(requested, loadedIDs(species), stored(StoredKeys::onPhone), stored(StoredKeys::bridgeAway));
    // A "--spawn" list is the new troupe: its unknown names were told at launch.
    if (spawn) {
        restored.waiting.clear();
        restored.standIns = false;
    }
    waitingForPack = std::move(restored.waiting);
    if (!waitingForPack.empty() && host_.log) {
        std::vector<std::string> ids;
        for (const auto& w : waitingForPack)
            ids.push_back(w.id);
        host_.log("Tuftkins: no species pack for " + joined(ids) +
                  " at this start; kept in the roster, they come out when their pack is back");
    }
    for (const auto& id : restored.bringOut) {
        const Creature& c = world.spawn(species.at(id).info, std::nullopt);
        if (restored.standIns)
            standIns.insert(c.id);
    }
    saveRoster();
}

void AppDelegate::bringHome(const std::vector<std::string>& speciesIDs)
{
    std::vector<const SpeciesInfo*> coming;
    for (const std::string& id : speciesIDs) {
        if (const auto loaded = species.find(id); loaded != species.end())
            coming.push_back(&loaded->second.info);
        else
            waitingForPack.push_back({std::numeric_limits<std::size_t>::max(), id});
    }
    const Rect area = arrivalArea();
    for (std::size_t i = 0; i < coming.size(); ++i)
        bringOut(*coming[i], Roster::spread(area, i, coming.size()), area);
    saveRoster();
    if (overlay)
        overlay->render();
    services.menu->rebuildMenu();
    schedule(60);
}

std::int64_t AppDelegate::sendAllHome()
{
    std::vector<std::int64_t> ids;
    for (const auto& c : world.creatures)
        ids.push_back(c->id);
    if (ids.empty())
        return 0;
    for (std::int64_t id : ids)
        world.sayGoodbye(id);
    schedule(60);
    goodbyes.push_back({host_.clocks.media() + 1.8, ids});
    return static_cast<std::int64_t>(ids.size());
}

void AppDelegate::takeLeave(double now)
{
    if (goodbyes.empty() || goodbyes.front().at > now)
        return;
    while (!goodbyes.empty() && goodbyes.front().at <= now) {
        for (std::int64_t id : goodbyes.front().ids)
            takeOff(id);
        goodbyes.erase(goodbyes.begin());
    }
    if (overlay)
        overlay->render();
    saveRoster();
    services.menu->rebuildMenu();
}

void AppDelegate::saveRoster()
{
    std::vector<std::string> out;
    for (const auto& c : world.creatures)
        if (!guests.count(c->id) && !standIns.count(c->id))
            out.push_back(c->species.id);
    host_.defaults.set(StoredKeys::roster, json(Roster::withWaiting(std::move(out), waitingForPack)));
}
