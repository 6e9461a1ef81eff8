#pragma once
// The one simulation object: creatures, surfaces, the clock, the random
// generator, the tunables, the switches and inputs the application writes,
// every feature's state and one event queue per feature. It never calls out;
// what happens during a step is queued as events the application drains.
//
// Each feature's value types live in its own header and its operations in its
// own source file; the feature's World members are listed in its *Members.inc
// fragment, included inside the class below.

#include "Brain.h"
#include "Creature.h"
#include "Geometry.h"
#include "Random.h"
#include "Species.h"
#include "Surfaces.h"
#include "WorldEvent.h"

#include "Bonsai.h"
#include "Building.h"
#include "Care.h"
#include "Compact.h"
#include "Expedition.h"
#include "Garden.h"
#include "Grove.h"
#include "Merchant.h"
#include "Office.h"
#include "Overgrowth.h"
#include "Play.h"
#include "Porch.h"
#include "Spectacle.h"
#include "Team.h"
#include "Terrain.h"
#include "TerrariumNote.h"
#include "Weather.h"
#include "Wildlife.h"
#include "Work.h"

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
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // First owner number of desktop icon surfaces.
    static constexpr std::int64_t iconOwnerBase = -200000;
    static constexpr double mossMax = 300;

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
    std::optional<Vec2> cursor;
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

    // Joins the surface lists of the desktop and of every feature into
    // `surfaces`. Every feature calls it after it adds, moves or removes one.
    void setSurfacesDirty();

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
    double lastClaudeWorkAt = -1000000000;

    std::vector<WorldEvent> drainEvents();

    // The first creature with that id, or null (also for an absent id).
    Creature* creature(std::optional<std::int64_t> id);

    // ---- Features ----
#include "WorkMembers.inc"
#include "CareMembers.inc"
#include "MossMembers.inc"
#include "GroveMembers.inc"
#include "BuildingMembers.inc"
#include "WildlifeMembers.inc"
#include "BonsaiMembers.inc"
#include "OfficeMembers.inc"

private:
    bool topCornerPerches_ = false;
    bool compact_ = false;
    std::optional<NotchHome> notchHome_;
    std::optional<double> door_;
};
