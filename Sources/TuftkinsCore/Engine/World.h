#pragma once
// The one simulation object: creatures, surfaces, the clock, the random
// generator, the tunables, the switches and inputs the application writes,
// every feature's state and one event queue per feature. It never calls out;
// what happens during a step is queued as events the application drains.
//
// The engine (this folder) declares its members here. Every feature lives in
// a folder of its own: its value types in its headers, its World members in
// the folder's one *Members.inc fragment, included inside the class below,
// and their definitions in the folder's source files and nowhere else.

#include "Engine/Ask.h"
#include "Engine/Brain.h"
#include "Engine/Creature.h"
#include "Engine/Geometry.h"
#include "Engine/Random.h"
#include "Engine/Species.h"
#include "Engine/Surfaces.h"
#include "Engine/WorldEvent.h"

#include "Bonsai/Bonsai.h"
#include "Building/Building.h"
#include "Care/Care.h"
#include "Compact/Compact.h"
#include "Expedition/Expedition.h"
#include "Garden/Garden.h"
#include "Grove/Grove.h"
#include "Grove/Merchant.h"
#include "Office/Office.h"
#include "Moss/Overgrowth.h"
#include "Wildlife/Play.h"
#include "Home/Porch.h"
#include "Sky/Spectacle.h"
#include "Building/Team.h"
#include "Building/Terrain.h"
#include "Link/TerrariumNote.h"
#include "Sky/Weather.h"
#include "Wildlife/Wildlife.h"
#include "Work/Work.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class World {
public:
    explicit World(std::uint64_t seed);
    // The feature switches the application runs the world with.
    void setLaunchSwitches();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // First owner number of desktop icon surfaces.
    static constexpr std::int64_t iconOwnerBase = OwnerRange::desktopIcon.first;
    static constexpr double mossMax = 300;
    // Moss whose care has fallen below this is thirsty and recedes.
    static constexpr double mossThirstyBelow = 0.35;
    // How far below the top of the display a creature's head may reach under
    // a menu bar, as a share of its height.
    static constexpr double menuBarHeadRoom = 0.38;
    // The longest step the world takes, however late a frame comes.
    static constexpr double maxStep = 0.05;
    // A glide: the sideways speed, the lift of stepping off, the share of
    // gravity that slows the lift, and the sink speed, which swings by
    // `glideSinkSwing` at `glideSwingRate` radians a second.
    static constexpr double glideSpeed = 150;
    static constexpr double glideLift = 220;
    static constexpr double glideGravityShare = 0.1;
    static constexpr double glideSink = 60;
    static constexpr double glideSinkSwing = 25;
    static constexpr double glideSwingRate = 3;

    // ---- Physical and behavioural tunables ----
    double gravity = 2200;
    double maxFallSpeed = 2600;
    double maxJumpHeight = 320;
    double maxJumpDistance = 420;
    double energyDrainPerSecond = 0.0045;
    double dizzyImpact = 1700;
    double flySpeed = 210;
    double bumpChance = 0.35;
    double sleepyFactor = 1;
    bool calm = false;
    bool userActive = true;
    std::int64_t maxHobbies = 1;

    // ---- Switches the application sets once at launch ----
    bool gardenInMoss = false;
    bool dayFollowsClaude = false;
    bool villageOn = true;
    bool railsOn = true;
    bool edgeVines = true;
    bool rotateGrove = false;
    bool crittersOn = false;
    bool topCornerPerches() const { return topCornerPerches_; }
    // Always rebuilds the surfaces, even when the value does not change.
    void setTopCornerPerches(bool on);

    // ---- Inputs the application writes while running ----
    double wallClock = 0;
    // Seconds the local time zone is ahead of UTC at `wallClock`, daylight
    // saving included; local days and hours follow it, never the machine.
    double utcOffset = 0;
    std::optional<Vec2> cursor;
    // `cursor` is the pointer as it was read some steps ago: the steps until
    // it is read again add their time to the span its speed is measured over.
    bool cursorStale = false;
    std::int64_t month = 6;
    bool isNight = false;
    bool claudeAround = true;
    bool eventsAllowed = true;
    std::set<std::int64_t> birthdayIDs;
    std::set<std::int64_t> crowned;
    bool hushed = false;
    std::vector<DockIcon> dockIcons;
    std::optional<QuestBoard> questBoard;
    double workClockScale = 1;

    bool compact() const { return compact_; }
    // Entering or leaving compact mode runs enterCompact() or leaveCompact().
    void setCompact(bool on);
    const std::optional<NotchHome>& notchHome() const { return notchHome_; }
    // A different value rebuilds the surfaces.
    void setNotchHome(std::optional<NotchHome> home);
    // Side of the link doorway on the first screen: +1 right, -1 left.
    const std::optional<double>& door() const { return door_; }
    // A different value makes every creature decide about the door afresh.
    void setDoor(std::optional<double> side);
    // How far past the edge a creature that chose the door may walk.
    static constexpr double doorDepth = 120;

    // ---- Environment and surfaces ----
    std::vector<Surface> iconSurfaces;
    std::vector<Surface> builtSurfaces;
    std::vector<Rect> screens;
    std::map<std::int64_t, Rect> windows;
    std::vector<std::optional<MenuBar>> menuBars;
    std::vector<Surface> topEdges;
    std::vector<std::int64_t> windowOrder;
    std::set<std::int64_t> widgetIDs;
    std::vector<Surface> surfaces;

    // Takes the sensed desktop: carries creatures standing on moved windows,
    // rebuilds the desktop's surfaces and lets every feature check its
    // built things against the new windows.
    void setEnvironment(const std::vector<Rect>& screens, const std::vector<WindowInfo>& windowsFrontToBack,
                        const std::vector<std::optional<MenuBar>>& menuBars);
    // Joins the surface lists of the desktop and of every feature into
    // `surfaces`. Every feature calls it after it adds, moves or removes one.
    void setSurfacesDirty();
    // Every surface this creature may stand on: the joined list, its own work
    // shelf, moving decks and the heads of other creatures.
    std::vector<Surface> allSurfaces(Creature& c);
    // The same surfaces, visited in the same order without building a list.
    template <class Visit>
    void forEachSurface(Creature& c, Visit&& visit);

    Creature& spawn(const SpeciesInfo& species, std::optional<Vec2> at = std::nullopt);
    void remove(std::int64_t id);
    // The screen holding the point (2 points of slack below), else the first
    // screen in its column, else nothing.
    std::optional<Rect> screen(double x, double y) const;
    bool onFullScreen(const Creature& c) const;

    // The creatures' day as it follows the coding agent.
    bool ownDay() const;
    bool claudeWorking() const;
    bool busyDay() const;
    bool mossThirsty() const;
    std::vector<Zipline> allZiplines() const;

    // ---- The step ----
    void step(double dt);
    // How often the application needs to step the world, in frames per second.
    double desiredTickRate() const;

    // ---- Ground motion ----
    std::optional<Surface> supportingSurface(Creature& c);
    // How far left and right a creature may go at height y.
    std::pair<double, double> horizontalLimits(const Creature& c, double y, bool inset) const;
    // One step along a surface; false when the creature turned around instead.
    bool move(Creature& c, double dt, double speed, const Surface& s, double ledgeTurnChance);
    // A launch velocity onto a surface within jumping reach, or nothing.
    std::optional<Vec2> jumpTarget(Creature& c);
    // The top of a screen including its menu bar.
    double ceiling(const Rect& screen) const;
    // The highest the creature's feet may reach on that screen.
    double highest(const Creature& c, const Rect& screen) const;

    // ---- Air ----
    void startFlight(Creature& c, std::optional<Vec2> awayFrom);

    // ---- Pointer ----
    // The topmost creature whose visible pixels are under the point, never
    // one inside a home; null when there is none.
    Creature* creatureAt(Vec2 p) const;
    void poke(Creature& c);
    // `distance` is the pointer's travel over the creature since the last call.
    void pet(Creature& c, double distance);
    // Times are the pointer events' own and need only agree with each other.
    void beginDrag(Creature& c, Vec2 at, double time);
    void drag(Creature& c, Vec2 to, double time);
    // Lets go: thrown with the pointer's last velocity, or dropped.
    void endDrag(Creature& c, double time);

    // ---- The doorway ----
    // Free of every task that would keep the creature on this screen.
    bool canUseDoor(const Creature& c) const;
    // Near the doorway edge a creature decides once whether to walk out.
    void doorDecision(Creature& c);
    // Sends the preferred creature, or the free one nearest the doorway, out;
    // express first carries it to the floor next to the edge.
    bool sendThroughDoor(std::optional<std::int64_t> preferring, bool express);
    // Creatures that have walked out and are ready to hand over, in list order.
    std::vector<std::shared_ptr<Creature>> creaturesPastDoor() const;
    // A creature coming over from the linked screen; null without screens.
    Creature* arriveThroughDoor(const SpeciesInfo& species, double yFrac, double vx, double vy, bool airborne);

    // ---- Ideas and the ask menu ----
    // The clock times after which a feature may start again that an ask
    // lifts, in the order it lifts and restores them. 0 means no wait.
    static const std::array<double World::*, 18>& askCooldowns();

    // The ideas the creature could take up now, in menu order.
    std::vector<Idea> ideas(Creature& c, const AskCatalogue& catalogue = Brain::general);
    // Asks the creature to take up the idea; true when it did. A refusal
    // changes nothing.
    bool ask(Creature& c, Idea idea, const AskCatalogue& catalogue = Brain::general);

    // Free to be asked: on the ground, not at coding work, not at home, not
    // on a vine and not on another creature's head.
    bool askable(const Creature& c) const;
    // The options open to the creature as they would be if no feature were
    // waiting: every wait and the creature's own errand are set aside while
    // the catalogue is gathered and put back afterwards.
    std::vector<Brain::Choice> askChoices(Creature& c, const AskCatalogue& catalogue = Brain::general);
    // Frees the creature and starts one of the named options, drawn by
    // weight; false, with nothing changed, when none of them is on offer.
    bool startAsked(Creature& c, const std::set<std::string>& names,
                    const AskCatalogue& catalogue = Brain::general);

    // ---- Creatures, time and the generator ----
    std::vector<std::shared_ptr<Creature>> creatures;
    std::int64_t nextID = 1;
    double clock = 0;
    SplitMix64 rng;
    std::vector<WorldEvent> events;
    struct DragSample {
        double time = 0;
        Vec2 point;
        bool operator==(const DragSample&) const = default;
    };
    std::vector<DragSample> dragSamples;
    std::optional<Vec2> lastCursor;
    double cursorSpeed = 0;
    double cursorStaleSpan = 0;  // the time of the steps since `cursor` was last read
    double lastClaudeWorkAt = -1000000000;

    std::vector<WorldEvent> drainEvents();

    // The first creature with that id, or null (also for an absent id).
    Creature* creature(std::optional<std::int64_t> id);

    // ---- Features ----
#include "Work/WorkMembers.inc"
#include "Care/CareMembers.inc"
#include "Moss/MossMembers.inc"
#include "Garden/GardenMembers.inc"
#include "Grove/GroveMembers.inc"
#include "Home/HomeMembers.inc"
#include "Building/BuildingMembers.inc"
#include "Expedition/ExpeditionMembers.inc"
#include "Sky/SkyMembers.inc"
#include "Wildlife/WildlifeMembers.inc"
#include "Compact/CompactMembers.inc"
#include "Bonsai/BonsaiMembers.inc"
#include "Office/OfficeMembers.inc"

private:
    void updateMossBookkeeping(double dt);
    void update(Creature& c, double dt);
    // Brings a creature out of its home; false when it floated off instead.
    bool leaveHome(Creature& c);
    void decideNext(Creature& c);
    void walk(Creature& c, double dt, const Surface& s);
    void faceCursorIfNear(Creature& c) const;
    void integrateAirborne(Creature& c, double dt);
    void updateFlight(Creature& c, double dt);
    void resolveBumps();
    void checkStartle();

    std::optional<Surface> ownShelf(Creature& c);
    std::optional<Surface> ferryDeck() const;
    std::optional<Surface> liftLeaf() const;
    std::optional<Surface> headSurface(const Creature& d) const;

    // Scratch lists reused by every step, so a step allocates nothing.
    std::vector<std::shared_ptr<Creature>> stepOrder_;
    std::vector<Creature*> bumpMovers_;
    std::vector<Surface> perchScratch_;  // the perches shyFromCursor() compares float targets with

    bool topCornerPerches_ = false;
    bool compact_ = false;
    std::optional<NotchHome> notchHome_;
    std::optional<double> door_;
};

template <class Visit>
void World::forEachSurface(Creature& c, Visit&& visit)
{
    for (const Surface& s : surfaces)
        visit(s);
    if (const auto shelf = ownShelf(c))
        visit(*shelf);
    if (const auto deck = ferryDeck())
        visit(*deck);
    if (const auto leaf = liftLeaf())
        visit(*leaf);
    if (!rails.empty())
        for (const Surface& s : cartSurfaces())
            visit(s);
    // Chasers and runners in a game of tag never stand on heads.
    if (c.social == SocialMode::chaser || c.social == SocialMode::runner)
        return;
    const std::int64_t ownHead = OwnerRange::creatureHead.owner(c.id);
    for (const auto& d : creatures) {
        if (d->id == c.id || d->groundOwner == ownHead)
            continue;
        if (d->groundOwner && OwnerRange::creatureHead.contains(*d->groundOwner))
            continue;
        if (d->activity == Activity::fly || d->activity == Activity::airborne || d->activity == Activity::dragged)
            continue;
        visit(*headSurface(*d));
    }
}
