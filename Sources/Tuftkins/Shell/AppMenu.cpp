// The delegate's side of the status menu and a creature's menu: the snapshot
// they are built from, and what their items do.

#include "Shell/AppDelegate.h"

#include "Clocks.h"
#include "Companion/ClaudeBuddy.h"
#include "Control/ControlServer.h"
#include "Defaults.h"
#include "Input.h"
#include "Menu/MenuModel.h"
#include "Screens.h"
#include "Shell/Roster.h"
#include "Store/StoredKeys.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <set>

namespace {

// A uniform pick among n from a 64-bit draw.
std::size_t pick(std::uint64_t draw, std::size_t n)
{
    return static_cast<std::size_t>(draw % n);
}

}  // namespace

MenuSnapshot AppDelegate::menuSnapshot()
{
    MenuSnapshot s;
    for (const auto& c : world.creatures)
        s.creatures.push_back({c->id, c->species.id, c->species.name});
    s.mossMinutes = world.mossMinutes;
    s.mossCare = world.mossCare;
    if (world.postcard)
        s.postcardFrom = world.postcard->from;
    if (presence.hidden)
        s.hidden = *presence.hidden == HideReason::call ? MenuSnapshot::Hidden::call
                                                               : MenuSnapshot::Hidden::manual;
    s.away = presence.isAway;
    for (const auto& [id, loaded] : species)
        s.species.push_back({id, loaded.info.name, loaded.info.element, loaded.info.blurb, loaded.info.family,
                             loaded.frames.empty() ? nullptr : loaded.frames.front()});
    for (const auto& c : s.creatures)
        if (!s.bonds.count(c.speciesID)) {
            const Bond bond = services.bonds->bond(c.speciesID);
            s.bonds.emplace(c.speciesID,
                            MenuSnapshot::BondView{bond, bond.level(), std::string(bond.name()), bond.pointsToNext()});
        }
    s.paused = paused;
    s.manuallyHidden = manuallyHidden;
    if (const ControlServer* server = control.server())
        s.controlPortTaken = server->portUnavailable();

    const double wall = host_.clocks.wall();
    if (weather) {
        s.weatherSummary = weather->summary();
        s.weatherCitySet = weather->place().has_value();
    }
    s.now = wall;
    const Links& links = *services.links;
    s.screenLinked = links.screenLinked();
    s.peerSeen = links.peerSeen();
    s.peerIsComputer = links.peerIsMac();
    s.peerIsTerrarium = links.peerIsTerrarium();
    s.linkSide = links.screenSide();
    s.awayOnScreen = host_.defaults.strings(StoredKeys::bridgeAway).value_or(std::vector<std::string>{});
    s.onPhone = host_.defaults.strings(StoredKeys::onPhone).value_or(std::vector<std::string>{});
    s.terrariumNames = host_.defaults.boolean(StoredKeys::terrariumNames).value_or(false);
    s.phonePaired = links.phonePaired();
    s.phoneConnected = links.phoneConnected();

    s.today = todayKey();
    s.focusLabel = focus.label(wall);
    s.focusResting = focus.phase() == FocusTimer::Phase::rest;
    s.focusMinutesToday = focusLog.todayMinutes(s.today);
    s.focusStreak = focusLog.streak(s.today);
    s.focusGarden = garden.garden;
    s.lastFed = garden.care.lastFed;
    s.snackStreak = garden.streak(s.today);

    s.grove = *world.grove;
    s.villageOn = world.villageOn;
    s.tasksToday = world.tasksToday();
    for (VillageItem item : allVillageItems) {
        if (world.owns(item))
            s.owned.insert(item);
        if (world.canAfford(item))
            s.affordable.insert(item);
    }
    s.epicEvents = epicEvents();

    s.trees = world.bonsaiBook.trees;
    for (const BonsaiPlacement& p : world.bonsaiPlacements)
        if (p.slot < 0)
            s.liveProjects.insert(p.project);
    s.nurserySide = world.nurserySide();
    if (const auto& ended = control.sessionLog().recent(); !ended.empty())
        s.lastSessionProject = ended.back().project;
    s.madeToday = control.madeToday();
    s.settingsRestored = host_.defaults.restoredFrom().has_value();
    s.saveProblem = host_.defaults.saveProblem();
    s.savingStopped = host_.defaults.savingStopped();

    if (seedBook) {
        s.seedBookTitle = seedBook->menuTitle();
        s.seedBookTiers = seedBook->menuTiers();
        s.grownToday = seedBook->grownTodayItem();
    }
    s.wishes = world.wishes;
    s.settings = settingsView();
    return s;
}

std::optional<CreatureSnapshot> AppDelegate::creatureSnapshot(std::int64_t id)
{
    Creature* c = world.creature(id);
    if (!c)
        return std::nullopt;
    CreatureSnapshot s;
    s.id = c->id;
    s.name = c->species.name;
    s.asleep = c->activity == Activity::sleep || c->activity == Activity::yawn || c->homeUntil.has_value();
    s.energy = c->energy;
    if (c->job && c->job->kind == Job::Kind::claude) {
        s.onSession = true;
        s.jobLabel = c->job->label;
    }
    s.ideas = world.ideas(*c);
    return s;
}

void AppDelegate::runMenuAction(MenuAction action, const MenuArgument& argument)
{
    switch (action) {
    case MenuAction::addCreature:
        if (const auto* id = std::get_if<std::string>(&argument))
            addCreature(*id);
        break;
    case MenuAction::addFamily:
        if (const auto* ids = std::get_if<std::vector<std::string>>(&argument))
            addAll(*ids);
        break;
    case MenuAction::addRandomParty:
        addRandomParty();
        break;
    case MenuAction::removeCreature:
        if (const auto* id = std::get_if<std::int64_t>(&argument))
            removeCreature(*id);
        break;
    case MenuAction::sendEveryoneHome:
        sendAllHome();
        break;
    case MenuAction::askPicked:
        if (const auto* ask = std::get_if<CreatureAsk>(&argument))
            askPicked(ask->creature, ask->what);
        break;
    case MenuAction::openChatMenu:
        openChatMenu();
        break;
    case MenuAction::startFocus: {
        // An item without a whole number of minutes starts the usual 25.
        const auto* minutes = std::get_if<std::int64_t>(&argument);
        startFocus(minutes ? static_cast<double>(*minutes) : 25.0);
        break;
    }
    case MenuAction::stopFocus:
        stopFocus();
        break;
    case MenuAction::waterGarden:
        waterGarden();
        break;
    case MenuAction::giveSnack:
        giveSnack();
        break;
    case MenuAction::togglePause:
        togglePause();
        break;
    case MenuAction::toggleHidden:
        toggleHidden();
        break;
    case MenuAction::toggleHideDuringCalls:
        toggleHideDuringCalls();
        break;
    case MenuAction::toggleLogin:
        toggleLogin();
        break;
    case MenuAction::toggleMeetings:
        toggleMeetings();
        break;
    case MenuAction::toggleSense: {
        const auto* which = std::get_if<std::string>(&argument);
        toggleSense(which ? *which : std::string());
        break;
    }
    case MenuAction::toggleSounds:
        toggleSounds();
        break;
    case MenuAction::toggleIcons:
        toggleIcons();
        break;
    case MenuAction::toggleControls:
        toggleControls();
        break;
    case MenuAction::toggleDock:
        toggleDock();
        break;
    case MenuAction::toggleBuddy:
        toggleBuddy();
        break;
    case MenuAction::toggleReminders:
        toggleReminders();
        break;
    case MenuAction::toggleEpic:
        toggleEpic();
        break;
    case MenuAction::toggleNurserySide:
        toggleNurserySide();
        break;
    case MenuAction::toggleTerrariumNames:
        toggleTerrariumNames();
        break;
    case MenuAction::makeTerrarium:
        makeTerrarium();
        break;
    case MenuAction::askWeatherCity:
        askWeatherCity();
        break;
    case MenuAction::weatherOff:
        weatherOff();
        break;
    case MenuAction::pairPhone:
        pairPhone();
        break;
    case MenuAction::sendToPhone:
        if (const auto* id = std::get_if<std::int64_t>(&argument))
            services.links->sendToPhone(*id);
        break;
    case MenuAction::unlinkPhone:
        unlinkPhone();
        break;
    case MenuAction::linkScreen: {
        // An item without a side links on the right.
        const auto* side = std::get_if<std::string>(&argument);
        linkScreen(side ? *side : "right");
        break;
    }
    case MenuAction::showLinkCode:
        showLinkCode();
        break;
    case MenuAction::inviteFriend:
        inviteFriend();
        break;
    case MenuAction::joinFriend:
        joinFriend();
        break;
    case MenuAction::crossNow:
        crossNow();
        break;
    case MenuAction::unlinkScreen:
        unlinkScreen();
        break;
    case MenuAction::openPostcard:
        openPostcard();
        break;
    case MenuAction::saveForest:
        saveForest();
        break;
    case MenuAction::saveSnapshot:
        saveSnapshot();
        break;
    case MenuAction::saveTreeCard:
        // An item without a place names no tree.
        if (const auto* position = std::get_if<std::int64_t>(&argument))
            saveTreeCard(*position);
        else
            saveTreeCard(-1);
        break;
    case MenuAction::saveWrapped:
        saveWrapped();
        break;
    case MenuAction::saveRecap:
        saveRecap();
        break;
    case MenuAction::saveTimelapse:
        saveTimelapse();
        break;
    case MenuAction::openJournal:
        openPage("/journal");
        break;
    case MenuAction::openScrapbook:
        openPage("/scrapbook");
        break;
    case MenuAction::copyCLISetup:
        copyCLISetup();
        break;
    case MenuAction::openSpritesFolder:
        openSpritesFolder();
        break;
    case MenuAction::summonEvent: {
        const auto* tag = std::get_if<std::int64_t>(&argument);
        summonEvent(tag ? *tag : 0);
        break;
    }
    case MenuAction::callFerry:
        callFerry();
        break;
    case MenuAction::callMerchant:
        callMerchant();
        break;
    case MenuAction::playDemo:
        playDemo();
        break;
    case MenuAction::none:
    case MenuAction::quit:  // the desktop adapter ends the event loop itself
        break;
    }
}

// ---- Roster ----

Rect AppDelegate::arrivalArea() const
{
    const PointerState pointer = host_.input.pointer();
    return Roster::arrivalArea(host_.screens.screens(), pointer.position ? std::optional<Vec2>(Vec2{
                                                                               pointer.position->x, pointer.position->y})
                                                                         : std::nullopt);
}

void AppDelegate::bringOut(const SpeciesInfo& info, double x, const Rect& area)
{
    const double height = static_cast<double>(info.frameHeight) * info.scale;
    world.spawn(info, Vec2{x, Roster::dropY(area, height)});
    services.bonds->markSeenToday(info.id);
    world.setBond(services.bonds->bond(info.id).strength(), info.id);
}

void AppDelegate::addCreature(const std::string& speciesID)
{
    const auto found = species.find(speciesID);
    if (found == species.end())
        return;
    const PointerState pointer = host_.input.pointer();
    const Rect area = arrivalArea();
    bringOut(found->second.info,
             Roster::atPointer(area, pointer.position ? std::optional<double>(pointer.position->x) : std::nullopt),
             area);
    saveRoster();
    services.menu->rebuildMenu();
    schedule(60);
}

std::int64_t AppDelegate::addAll(const std::vector<std::string>& speciesIDs)
{
    std::set<std::string> out;
    for (const auto& c : world.creatures)
        out.insert(c->species.id);
    std::vector<const SpeciesInfo*> coming;
    for (const std::string& id : speciesIDs) {
        const auto loaded = species.find(id);
        if (loaded != species.end() && !out.count(id))
            coming.push_back(&loaded->second.info);
    }
    if (coming.empty())
        return 0;
    const Rect area = arrivalArea();
    for (std::size_t i = 0; i < coming.size(); ++i)
        bringOut(*coming[i], Roster::spread(area, i, coming.size()), area);
    saveRoster();
    services.menu->rebuildMenu();
    schedule(60);
    return static_cast<std::int64_t>(coming.size());
}

void AppDelegate::addRandomParty()
{
    std::vector<const SpeciesInfo*> all;
    for (const auto& [id, loaded] : species)
        all.push_back(&loaded.info);
    // A partial Fisher-Yates shuffle: only the first five places matter.
    const std::size_t n = std::min<std::size_t>(5, all.size());
    for (std::size_t i = 0; i < n; ++i)
        std::swap(all[i], all[i + pick(draw(), all.size() - i)]);
    if (n == 0)
        return;
    const Rect area = arrivalArea();
    for (std::size_t i = 0; i < n; ++i)
        bringOut(*all[i], Roster::party(area, i), area);
    saveRoster();
    services.menu->rebuildMenu();
    schedule(60);
}

void AppDelegate::removeCreature(std::int64_t id)
{
    takeOff(id);
    if (overlay)
        overlay->render();
    saveRoster();
    services.menu->rebuildMenu();
}

// ---- A creature's menu ----

void AppDelegate::askPicked(std::int64_t id, const std::string& what)
{
    Creature* c = world.creature(id);
    if (!c)
        return;
    if (what == "hello") {
        sayHello(id);
        return;
    }
    const auto idea = parseIdea(what);
    if (!idea)
        return;
    if (world.ask(*c, *idea)) {
        overlay->ecoFX().handle(world.drainEcoEvents());
        static constexpr std::array<const char*, 4> acknowledgements{"On it!", "Okay!", "Ooh, yes!", "Can do!"};
        // A snack is its own answer: the creature munches.
        if (*idea == Idea::snack)
            snackGiven(id);
        else if (draw() % 2 == 0)
            overlay->showBubble(acknowledgements[pick(draw(), acknowledgements.size())], id, 1.4);
    } else {
        static constexpr std::array<const char*, 3> refusals{"Hmm, not right now.", "Can't from here!",
                                                             "Maybe later?"};
        overlay->showBubble(refusals[pick(draw(), refusals.size())], id, 1.6);
    }
    schedule(60);
}

void AppDelegate::openChat(std::int64_t id)
{
    const Creature* c = world.creature(id);
    openLocalPage("/chat#" + (c ? c->species.id : std::string()));
}

void AppDelegate::openChatMenu()
{
    openChat(world.creatures.empty() ? 0 : world.creatures.front()->id);
}
