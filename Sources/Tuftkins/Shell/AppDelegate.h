#pragma once
// The application's root object: it owns the World and every long-lived
// service, turns them into a running system at launch, and runs the frame
// pipeline (tick), the environment refresh, the saving of the persisted
// records and the roster. Host services come in through AppHost, the other
// subsystems' services through AppServices, so tests can stand in for both.

#include "Engine/World.h"
#include "Input.h"
#include "Shell/AppControl.h"
#include "Shell/DesktopSinks.h"
#include "Shell/LoginItem.h"
#include "Shell/PeriodGate.h"
#include "Shell/Roster.h"
#include "Sky/SkyClock.h"
#include "Shell/Watches.h"
#include "SpriteLibrary.h"
#include "Store/SeedBook.h"
#include "SystemRandom.h"

#include "Companion/Companion.h"
#include "Companion/CompanionAI.h"
#include "Keepsakes/KeepsakeFiles.h"
#include "Keepsakes/Keepsakes.h"
#include "Links/Links.h"
#include "Links/LinksHost.h"
#include "Menu/MenuNode.h"
#include "Menu/MenuSnapshot.h"
#include "Menu/StatusLook.h"
#include "Menu/StatusMenu.h"
#include "Overlay/OverlayService.h"
#include "Sensing/Permissions.h"
#include "Sensing/Sensing.h"
#include "Sensing/WindowRaiser.h"
#include "Sensing/WeatherService.h"
#include "Showcase/Showcase.h"
#include "Sound/GardenSounds.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Clocks;
class Defaults;
class FrameTimer;
class HotKey;
class InputSource;
class ScreenSource;

struct AppHost {
    Defaults& defaults;
    const Clocks& clocks;
    InputSource& input;
    ScreenSource& screens;
    std::uint64_t seed = 0;
    std::vector<std::string> arguments;
    // "TUFTKINS_PERF" was exactly "1" or "tick".
    bool perfEnabled = false;
    std::function<double()> cpuSeconds;
    // Standard output lines (the performance report).
    std::function<void(const std::string&)> print;
    // Log lines (standard error).
    std::function<void(const std::string&)> log;
    std::function<SpriteLibrary::SpeciesByID()> loadSpecies;
    // Width and height in pixels of a biome's unlit house sprite.
    std::function<std::optional<Vec2>(std::string_view biome)> houseSprite;
    // The loopback control server's port; none runs no server (tests).
    std::optional<std::uint16_t> controlPort;
    // Opens an address in the default browser; none: nothing opens (tests).
    std::function<void(const std::string&)> openURL;
    // Where recap cards go; none: Tuftkins/Sessions in the user's pictures folder.
    std::function<std::filesystem::path()> recapFolder;
    // "ANTHROPIC_API_KEY": the chat's key for this run, over the stored one.
    std::optional<std::string> environmentKey;
    // The home folder the keepsakes are written under; empty: none are (tests).
    std::filesystem::path home;
    // Puts a keepsake picture on the clipboard; none: nothing is copied.
    KeepsakeFiles::CopyPicture copyPicture;
    // Alerts, prompts, the clipboard, the file manager and the beep of the
    // menu's actions; left empty, they show nothing (tests).
    DesktopSinks desktop;
    // "TUFTKINS_PORT" as set: the port of the journal and scrapbook pages
    // opened in the browser; none: the control port 47920.
    std::optional<std::string> pagePort;
    // The built-in species packs and the user's own species folder; none
    // when there is no such place.
    std::optional<std::filesystem::path> builtInSpecies;
    std::optional<std::filesystem::path> userSpecies;
    // "SHELL": the user's shell, whose config the terminal setup is for.
    std::string loginShell;
};

struct AppServices {
    std::function<std::unique_ptr<OverlayController>(World&, const SpriteLibrary::SpeciesByID&)> makeOverlay;
    std::unique_ptr<WindowTracker> windows = std::make_unique<WindowTracker>();
    std::unique_ptr<MenuBarSense> menuBars = std::make_unique<MenuBarSense>();
    std::unique_ptr<DesktopIcons> icons = std::make_unique<DesktopIcons>();
    std::unique_ptr<AppControls> controls = std::make_unique<AppControls>();
    std::unique_ptr<ScreenSense> sense = std::make_unique<ScreenSense>();
    std::unique_ptr<SystemSignals> signals = std::make_unique<SystemSignals>();
    std::unique_ptr<DockWatcher> dock = std::make_unique<DockWatcher>();
    std::unique_ptr<BondStore> bonds = std::make_unique<BondStore>();
    // The chat companion's network and key store; none: calls fail as
    // unreachable, and the key is kept for the run only (tests).
    std::unique_ptr<MessagesNet> messagesNet;
    std::unique_ptr<SecretStore> secrets;
    // Runs work on the main loop once the current call has returned; none: at once.
    std::function<void(std::function<void()>)> soon;
    std::unique_ptr<DayLog> dayLog = std::make_unique<DayLog>();
    std::unique_ptr<Scrapbook> scrapbook = std::make_unique<Scrapbook>();
    std::unique_ptr<Links> links = std::make_unique<Links>();
    std::unique_ptr<StatusMenu> menu = std::make_unique<StatusMenu>();
    std::unique_ptr<GardenSounds> sounds = std::make_unique<GardenSounds>();
    std::unique_ptr<Showcase> showcase = std::make_unique<Showcase>();
    // Brings a coding session's terminal window to the front.
    std::unique_ptr<WindowRaiser> raiser = std::make_unique<WindowRaiser>();
    // The network of the live weather; none: no live weather (tests).
    std::unique_ptr<WeatherNet> weatherNet;
    // What the desktop lets the program read; the null object allows nothing.
    std::unique_ptr<Permissions> permissions = std::make_unique<Permissions>();
    // The autostart entry; none: starting at login cannot be switched here.
    std::unique_ptr<LoginItem> loginItem;
};

// The delegate's public side is what the program's main and the tests call;
// the control interface reaches the rest through AppControl, the device links
// through the LinksHost the delegate hands them at launch.
class AppDelegate {
    // First, so that the fields below can be made from it.
    AppHost host_;
    FrameTimer* timer_ = nullptr;

public:
    AppDelegate(AppHost host, AppServices services);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    Defaults& defaults() { return host_.defaults; }
    const Clocks& clocks() const { return host_.clocks; }
    const AppHost& host() const { return host_; }

    // The frame timer the delegate schedules; set before launch.
    void setTimer(FrameTimer* timer) { timer_ = timer; }

    enum class Launched { running, noSpecies, noSpawnedSpecies };
    // The launch sequence. With no species pack nothing starts; the caller
    // shows noSpeciesAlert() and ends the process. A "--spawn" list naming
    // none of the species here starts nothing either (the unknown names and
    // the known ones are logged).
    Launched applicationDidFinishLaunching();
    // Saves every record the running system saves periodically: the grove,
    // the moss and home, the bonsai book, the roster and the bonds.
    void applicationWillTerminate();
    // The message and informative text of the alert shown without species.
    static std::pair<std::string, std::string> noSpeciesAlert();

    // ---- Frame pipeline ----
    void schedule(double rate);
    // Screens were added, removed or changed: new panels, then a refresh.
    void screensChanged();
    // The current workspace changed.
    void workspaceChanged();
    void tick();
    void refreshEnvironment();
    std::optional<ScreenSense::FrontWindow> frontWindowForSense();
    // The once-a-second duties, in their fixed order (Shell/Housekeeping.cpp).
    void housekeeping(double elapsed);
    // Samples the user's state, feeds the presence tracker and carries out
    // what it decides: hide, show, away (sleep) and welcome back.
    void updatePresence();
    // Seconds since 1970 now.
    double wallNow() const;
    // Local day key now.
    std::string todayKey() const;
    void runDueActions(double now);
    // What the work sites need of the application: its clocks, seed book, menu and screens.
    WorkSiteHooks siteHooks();

    // ---- Focus and daily care ----
    // After a creature ate a snack: the streak, a milestone, the thanks.
    void snackGiven(std::int64_t id);

    // ---- Records ----
    void saveGrove();
    void saveMoss();
    void saveBonsai();
    void recordHome(const std::vector<HomeEvent>& events);
    void saveRoster();

    // ---- The status menu ----
    // The state the status menu shows, at this moment.
    MenuSnapshot menuSnapshot();
    // What a creature's own menu shows; none when no creature has the id.
    std::optional<CreatureSnapshot> creatureSnapshot(std::int64_t id);
    // Runs a chosen menu item. An argument of the wrong kind does nothing.
    void runMenuAction(MenuAction action, const MenuArgument& argument);
    // Flips the user's own hide (the hot key); a call may still keep the
    // troupe hidden.
    void toggleHidden();
    // Each keepsake shows its file in the file manager, or beeps when none
    // was written.
    void showKeepsake(const std::optional<std::string>& file);
    // A local page of the control server, always on port 47920.
    void openLocalPage(const std::string& path);

    // ---- Companion wiring ----
    // The local pages the control server serves, by path ("/chat"): the
    // links' pages, the chat, the garden journal and the scrapbook.
    std::map<std::string, std::function<std::string()>> localPages();
    // The machine's network went on or off line (from the host's network
    // monitor); the first report only records the state.
    void networkChanged(bool nowOnline);

    // ---- Coding sessions ----
    // A coding session ended: a postcard when the user was away, and a recap
    // card with its bubble when the session was worth one.
    void sessionEnded(const SessionRecord& record, const std::optional<Bonsai>& after);
    // Today's numbers for the chat companion's prompts and the chat page.
    CompanionText::Day dayStats();
    // What the bubble says of a harvested plant of that name and stage.
    static std::string plantFinishedText(const std::string& name, std::int64_t stage);

    // ---- The troupe ----
    // One creature of the species, at the pointer; nothing for an unknown id.
    void addCreature(const std::string& speciesID);
    // One creature of each listed species that is loaded and not out yet,
    // spread across the screen under the pointer. How many came out.
    std::int64_t addAll(const std::vector<std::string>& speciesIDs);
    // Up to five species at random, out already or not.
    void addRandomParty();
    // Takes the creature off at once.
    void removeCreature(std::int64_t id);
    void wishOnAStar();
    // Every creature out waves; they are taken off 1.8 s later. How many.
    std::int64_t sendAllHome();

    // ---- One creature, on the overlay ----
    // An item of a creature's menu: an idea's raw value, or "hello".
    void askPicked(std::int64_t id, const std::string& what);
    void openChatMenu();

    // ---- Chat ----
    std::string chatPage();
    // What an answer's action does, for the creature that spoke it.
    void perform(const std::string& action, std::int64_t creatureID);

    // ---- Links ----
    // "tuftkins:" URLs, each on its own, in order. Only commands that show
    // something or start a harmless animation run; each link refused (or
    // of another scheme, or whose command failed) is one log line.
    void openLinks(const std::vector<std::string>& urls);

    // ---- Friends, wishes and bonds ----
    // Guests going home and own creatures visiting, through the doorway to
    // the linked friend's screen.
    void friendVisits();
    // Pets and pokes of a tick raise their species' bond; a new bond level
    // reaches the world's creatures and is celebrated over the creature.
    void trackBond(const std::vector<WorldEvent>& events);
    // A creature of the linked friend came through the doorway.
    void guestArrived(std::int64_t id, const std::string& owner);
    // Seconds a guest stays before it heads home.
    static double guestStay(std::int64_t id);

    // ---- The morning card and the daily moments ----
    // Posts the card about yesterday to the home's mailbox, once a day from
    // 05:00; `force` posts one now, whatever the hour and the day already
    // done. True when a card was posted.
    bool postMorningCard(bool force);
    // One free creature says the morning line (05:00 to 11:59) or the
    // evening line (from 18:00), once a day each.
    void dailyMoments();

    bool soundsAllowed() const;
    // Timed spectacles are allowed: "events.epic" is on unless it holds false.
    bool epicEvents() const;

private:
    // The control interface's side of the delegate.
    friend class AppControl;

    // What the device links reach of the delegate (Shell/AppLinks.cpp).
    class LinksSide final : public LinksHost {
    public:
        explicit LinksSide(AppDelegate& app) : app_(app) {}
        World& world() override;
        const SpriteLibrary::SpeciesByID& species() override;
        OverlayController* overlay() override;
        const std::map<std::int64_t, std::string>& guests() override;
        void guestArrived(std::int64_t id, const std::string& owner) override;
        void guestLeft(std::int64_t id) override;
        void takeOff(std::int64_t id) override;
        void removeCreature(std::int64_t id) override;
        void bringHome(const std::vector<std::string>& speciesIDs) override;
        void harvestArrived(const std::vector<Plant>& harvest) override;
        void saveRoster() override;
        void saveMoss() override;
        void rebuildMenu() override;
        void refreshEnvironment() override;
        void schedule(double rate) override;
        void later(double delay, std::function<void()> action) override;
        std::string todayKey() override;

    private:
        AppDelegate& app_;
    };

    // ---- Frame pipeline ----
    // Calls hide the troupe unless the user switched that off.
    bool hideDuringCalls() const;
    // Runs `action` on a later tick, once at least `delay` seconds have passed.
    void later(double delay, std::function<void()> action);

    // ---- Focus and daily care ----
    // Wires the focus timer's three moments to the troupe, the garden, the
    // log and the bonds; called once at launch.
    void wireFocus();
    // A finished focus phase counts once for every species out; a bond that
    // reached a new level is celebrated over the first creature of it.
    void focusSessionForTheTroupe();
    // Hands the Dock watcher's icons, launches, quits and badges to the World.
    void wireDock();
    // A focus phase of that many minutes starts now.
    void startFocus(double minutes);
    // The user ends focus early: a plant only after five focused minutes,
    // no log entry and no bond session.
    void stopFocus();
    // A harvested plant is celebrated at the planter.
    void plantFinished(const std::optional<FocusPlant>& plant);
    // Today's watering, with rain at the planter and a remark.
    void waterGarden();
    // The first creature that can take a snack eats one.
    void giveSnack();
    // The garden's distraction watch and the care nudges, once a second.
    void careTick(double elapsed);
    // Local hour now.
    std::int64_t localHour() const;
    // The status item's logo and title from the sessions and the focus timer.
    void updateStatusItem(double now);
    void updateTyping();
    void watchTheMac();
    // The noon picnic and the bedtime blanket, at most once a day each.
    void gardenRituals(double now);

    // ---- Records ----
    // Today's daily pictures of the village and the trees, those not taken
    // yet; true when a new village picture was written.
    bool saveDailyPictures();
    // The demo player, made with its ties to the world, the companion and
    // the windows the first time a demo is asked for.
    Showcase& ensureShowcase();
    // False when "--spawn" names no species that is here; the names it
    // gives that are not here are logged with the ones that are.
    bool spawnListNamesASpecies() const;
    void restoreRoster();
    // Our creatures that were away over a link undone: back on the desktop,
    // each of a species whose pack is not here waiting for it in the roster.
    void bringHome(const std::vector<std::string>& speciesIDs);

    // ---- The status menu ----
    // The switches as the Settings submenu shows them now.
    MenuSnapshot::SettingsView settingsView();

    // ---- Settings switches and prompts (Shell/AppSettings.cpp) ----
    // Each flips its setting, does what the change needs at once, and leaves
    // the menu to show it at its next opening.
    void togglePause();
    void toggleHideDuringCalls();
    // Writes or removes the autostart entry; a failure is shown in an alert.
    void toggleLogin();
    void toggleMeetings();
    // "text" or "clips"; anything else only refreshes the environment.
    void toggleSense(const std::string& which);
    void toggleSounds();
    void toggleIcons();
    void toggleControls();
    // Without the accessibility bus a Dock play that is on only asks for it.
    void toggleDock();
    void toggleBuddy();
    void toggleReminders();
    void toggleEpic();
    void toggleNurserySide();
    // The Terrarium hears the new choice at once when it was heard from
    // within 90 s; otherwise its next status carries it.
    void toggleTerrariumNames();
    // Links a Terrarium (a new link unless one with its secret exists) and
    // opens the local page with its code.
    void makeTerrarium();
    void askWeatherCity();
    void weatherOff();
    // Shows a modal alert, or logs it where no alert can be shown.
    void alert(const std::string& message, const std::string& informative);

    // ---- The menu's link actions (Shell/AppMenuActions.cpp) ----
    // Pairs the phone (a code only when none is stored) and opens "/pair".
    void pairPhone();
    // Forgets the pairing; the list of creatures on the phone stays.
    void unlinkPhone();
    // A new screen link on that side ("left"; anything else: "right"), then its page.
    void linkScreen(const std::string& side);
    // The local "/link" page with the invite.
    void showLinkCode();
    void unlinkScreen();
    // Makes a link on the right when there is none, copies its friend code
    // and shows it.
    void inviteFriend();
    // Asks for a friend's code and joins its room.
    void joinFriend();
    // A free creature walks out through the open doorway now.
    void crossNow();
    // Shows the waiting postcard, then takes the mail in.
    void openPostcard();

    // ---- The menu's keepsake and page actions (Shell/AppMenuActions.cpp) ----
    void saveForest();
    void saveSnapshot();
    // The card of the tree at that place of the tree order (latest seen first).
    void saveTreeCard(std::int64_t position);
    // This month's poster.
    void saveWrapped();
    // The card of the last ended coding session.
    void saveRecap();
    // Today's village picture, then the movie made on a worker thread.
    void saveTimelapse();
    // The journal or scrapbook page on the port "TUFTKINS_PORT" names.
    void openPage(const std::string& path);
    // The shell function and how to use it, on the clipboard.
    void copyCLISetup();
    void openSpritesFolder();

    // ---- The menu's spectacles, visitors and demo (Shell/AppMenuActions.cpp) ----
    // The spectacle of a menu tag (below 1 counts as 1, above 3 as 3), unless
    // one is running already.
    void summonEvent(std::int64_t tag);
    void callFerry();
    void callMerchant();
    // The demo on the front window; the beep when it cannot start.
    void playDemo();

    // ---- Companion wiring ----
    // Connects the long-lived services to the delegate and the World once at
    // launch: the bonds of the creatures out, the weather, the control
    // server and "--focus-demo".
    void setUpCompanion();

    // ---- Coding sessions ----
    // A session is thinking, waiting or done (none: gone): the terrarium board.
    void claudeState(const std::string& session, const std::string& project,
                     std::optional<TerrariumStatus::State> state);
    // Renders and saves the session's recap card; its file, none when nothing was written.
    std::optional<std::filesystem::path> saveRecapCard(const SessionRecord& record,
                                                       const std::optional<Bonsai>& after);

    // ---- The troupe ----
    // Takes off the creatures whose goodbye wave is over.
    void takeLeave(double now);

    // ---- One creature, on the overlay ----
    // A double click: the creature greets the user.
    void sayHello(std::int64_t id);
    // A right click: the creature's own menu.
    void showAskMenu(std::int64_t id);
    // A click on a coding worker: its session's terminal comes to the front.
    void focusSession(const Creature& c);
    // The local chat page, for that creature's species.
    void openChat(std::int64_t id);
    // The address of a local page ("/journal") on the control server.
    std::string localPage(const std::string& path) const;
    // Opens the page at 127.0.0.1:port only while what listens there is
    // ours, else says why in an alert: another user's program may hold the
    // port and serve a look-alike (the chat page is where the API key is
    // pasted). Whether it opened.
    bool openServedPage(std::uint16_t port, const std::string& path);

    // ---- Chat ----
    // The first creature out of the species named (lower-cased first); with
    // no name, the first creature out.
    Creature* chatTarget(const std::optional<std::string>& name);
    // The chat page's state document.
    std::string chatState(const std::optional<std::string>& name);
    // Hands the message to the companion; the answer is spoken later by the
    // first creature out of the species, and its action carried out.
    void sendChat(const std::string& text, const Creature& to);

    // ---- Links ----
    // One link: success, or the refusal that says why nothing was done.
    ControlReply openLink(const std::string& url);
    // The tree card a "card" link asks for: the project's tree, or without a
    // project the one worked on last; shown when written, else nothing.
    void cardFromLink(const std::string& project);

    // ---- Friends, wishes and bonds ----
    // A creature of the linked friend went back through the doorway.
    void guestLeft(std::int64_t id);
    // Takes a creature off the desktop: a guest goes back through the
    // doorway to its owner, who would otherwise wait for it for good.
    void takeOff(std::int64_t id);

    // ---- Launch and housekeeping steps ----
    void restoreWorld();
    // Brings one creature of the species out at x, with the user's bond.
    void bringOut(const SpeciesInfo& info, double x, const Rect& area);
    Rect arrivalArea() const;
    void requestClip(const std::string& name, double seconds, bool& requested);
    // The housekeeping's duties, each a step of housekeeping().
    void terrariumDuty();
    void placesDuty(double elapsed, double now);
    void claudeAroundDuty();
    void anniversariesDuty(double now);
    void eventSwitchDuty();
    void nurserySideDuty();
    void tourDuty(double now);
    void dailyPictureDuty(double now);
    void meteorDuty(double elapsed);
    void skyDuty();
    void starWishDuty(double elapsed);
    void hoursTogetherDuty(double elapsed);
    void remindersDuty();
    void sleepinessDuty();
    void daysSeenDuty(double now);
    // A uniform draw in [0, 1) from the application's own random source.
    double unitDraw();
    // The calendar files named by "care.calendarFolders", else the usual
    // local calendar folders of the home folder.
    std::vector<std::filesystem::path> calendarFiles() const;

    // ---- State ----
    // The fields keep the order they are made and ended in; those the tests
    // read or set are public.

    // The status item's logo and title, as the once-a-second pass sees them.
    StatusLook::Gate statusLook;

public:
    // The last network state seen; none until the first report.
    std::optional<bool> online;

private:
    struct Goodbye {
        double at;  // media clock
        std::vector<std::int64_t> ids;
    };
    std::vector<Goodbye> goodbyes;

public:
    std::unique_ptr<CompanionAI> companion;
    // The application's own chances (bubbles of the creature menu), kept off
    // the world's generator.
    std::function<std::uint64_t()> draw = systemRandom64;
    SpriteLibrary::SpeciesByID species;
    World world;
    // The live weather of the chosen town; null without a network.
    std::unique_ptr<WeatherService> weather;
    std::unique_ptr<OverlayController> overlay;
    double currentRate = 0;

private:
    double lastTick;

public:
    double lastWindowPoll = 0;
    double lastWindowChange = -10;
    std::map<std::int64_t, Rect> lastWindowSignature;
    bool paused = false;

private:
    PerfMonitor perf;
    double lastHousekeeping;

public:
    bool bonsaiDirty = false;
    bool showcaseMade = false;
    // Hidden, shown, away and back, from the samples updatePresence() takes.
    PresenceTracker presence;
    // The user's own hide switch (hot key, "hide" and "show").
    bool manuallyHidden = false;
    // Camera or microphone in use, while calls hide the troupe.
    bool inCall = false;

private:
    double idleSeconds = 0;
    // Media time of the last camera and microphone check.
    double lastCallCheck = -1e9;

public:
    FocusTimer focus;
    FocusLogStore focusLog{host_.defaults, host_.log};
    FocusGardenModel garden{host_.defaults, host_.log};

private:
    MeetingWatcher meetings{host_.defaults, [this] { return calendarFiles(); }, host_.log};
    double lastMeetingCheck = -1e9;
    QuestStore quests{host_.defaults, [this] { return wallNow(); }, host_.log};
    // Media times of the last music and care checks.
    double lastMusicCheck = -1e9;
    double lastCareCheck = -1e9;
    double lastHungryNudge = -1e9;
    double lastBedtimeNudge = -1e9;

public:
    // Day keys of the last morning and evening moments; kept over restarts.
    std::string lastMorning;
    std::string lastEvening;
    struct LaterAction {
        double at;  // media clock
        std::function<void()> action;
    };
    std::vector<LaterAction> laterActions;
    // The shortcut that flips manuallyHidden; absent when it could not be grabbed.
    std::unique_ptr<HotKey> hideHotKey;
    double compactPreviewUntil = 0;
    // Set by the "season" and "night" commands for ten minutes.
    std::optional<SkyClock::SeasonOverride> seasonOverride;
    std::optional<SkyClock::NightOverride> nightOverride;
    // Visitors from another owner's screen: their owner ids and arrival (media) times.
    std::map<std::int64_t, std::string> guests;

private:
    // Species of the stored roster whose pack was not there at this start:
    // each save keeps them at their places, and the start that finds the
    // pack again brings them out.
    std::vector<Roster::Waiting> waitingForPack;
    // The default troupe out in place of species waiting for their pack:
    // never stored, so the roster stays the user's.
    std::set<std::int64_t> standIns;

public:
    // Media time at which each guest arrived.
    std::map<std::int64_t, double> guestSince;

private:
    // Media time from which the next own creature may go visiting.
    double nextVisitAt = 0;
    // The friend's screen was online at the last look (announced once per stay online).
    bool peerWasOnline = false;

public:
    // Wall-clock time of the last water or stretch reminder.
    double lastReminder;
    bool nextReminderIsWater = true;

private:
    // Whether this run took its daily pictures yet (once, two minutes in).
    bool dailyPicturesTaken = false;
    // The housekeeping duties that run once per period.
    struct HousekeepingGates {
        PeriodGate rituals{15};
        PeriodGate anniversaries{20};
        PeriodGate bonsai{60};
        PeriodGate grove{60};
        PeriodGate icons{15};
        PeriodGate daysSeen{60};
        PeriodGate bondSave{300};
        PeriodGate drift{3600};
    } gates;

public:
    std::optional<double> liftKeysSince;
    // The pointer as the tick last read it, and when (media time).
    PointerState lastPointer;
    double lastPointerRead = -1e9;
    bool lowPower = false;

private:
    MachineWatch machine;
    double lastDoorCheck = 0;
    double launchTime;
    TypingWatch typing;
    double lastMossSave = 0;
    // The record of grown plants, made with the overlay at launch, and what
    // it has seen of the workers' boxes.
    std::unique_ptr<SeedBook> seedBook;

    // Before the services: the links call back into it until they stop.
    LinksSide linksSide_{*this};

public:
    AppServices services;
    // The control interface; its server listens from launch on.
    AppControl control{*this};
};
