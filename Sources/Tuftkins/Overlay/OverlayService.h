#pragma once
// What the application asks of the overlay stage and its renderers. Until the
// stage exists these do nothing: the base classes are the null objects, and
// the real overlay overrides them.

#include "Biome.h"
#include "Engine/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace stage {
class Layer;
}
class DesktopIcons;
struct FocusPlanter;

// Where a drawn prop (a box, platform, tree, plant or house) takes a click,
// in world points. A press on a drawn pixel inside a hit shape is the
// overlay's; every other press falls through to the windows below. Only
// rectangles so far: a new kind of shape adds a field and its own test
// in contains().
struct HitShape {
    Rect rect;
    bool operator==(const HitShape&) const = default;
    // Half-open, as the rectangles of the screens are.
    bool contains(Vec2 p) const { return p.x >= rect.minX() && p.x < rect.maxX() && p.y >= rect.minY() && p.y < rect.maxY(); }
    // The smallest rectangle holding the shape: what the panels' input
    // regions are cut from.
    Rect bounds() const { return rect; }
};

// Shows the grove, moss, sprout, garden, plan, spectacle, build, terrain,
// expedition, team, merchant and adventure events on the overlay.
class SpectacleRenderer {
public:
    virtual ~SpectacleRenderer() = default;
    virtual void handle(const std::vector<GroveEvent>&) {}
    virtual void handle(const std::vector<SpectacleEvent>&) {}
    virtual void handle(const std::vector<BuildEvent>&) {}
    virtual void handle(const std::vector<TerrainEvent>&) {}
    virtual void handle(const std::vector<ExpeditionEvent>&) {}
    virtual void handle(const std::vector<TeamEvent>&) {}
    virtual void handle(const std::vector<MossEvent>&) {}
    virtual void handle(const std::vector<SproutEvent>&) {}
    virtual void handle(const std::vector<GardenEvent>&) {}
    virtual void handle(const std::vector<ClaudePlanEvent>&) {}
    virtual void handle(const std::vector<MerchantEvent>&) {}
    virtual void handle(const std::vector<AdventureEvent>&) {}
    // A world event, before the stage's own reaction: the reactions that
    // involve several creatures (a toss's spin, high fives, catches).
    virtual void handleWorld(const WorldEvent&) {}

    // Per-frame passes: everything, or only the few that compact mode keeps.
    virtual void render() {}
    virtual void renderCompact() {}
    // The screens were rebuilt, or the season and weather changed: put every
    // layer on its new root and draw the props anew.
    virtual void rebuild() {}
    // Media time at which a thrown creature began to spin.
    virtual std::optional<double> spinning(std::int64_t /*creatureID*/) const { return std::nullopt; }
    // Layers that stay visible in compact mode.
    virtual std::vector<std::shared_ptr<stage::Layer>> compactKeep() const { return {}; }
    // The clickable props this renderer draws now.
    virtual std::vector<HitShape> hitShapes() const { return {}; }
    // Grove plant i, or village house i, tells what it is (the stage has hit it).
    virtual void describePlant(std::int64_t /*i*/) {}
    virtual void describeHouse(std::int64_t /*i*/) {}
};

class BonsaiRenderer {
public:
    virtual ~BonsaiRenderer() = default;
    virtual void handle(const std::vector<BonsaiEvent>&) {}
    virtual void render() {}
    virtual void rebuild() {}
    // A project tree at the point tells what it is; false when none is there.
    virtual bool describeAt(Vec2 /*p*/) { return false; }
    virtual bool hitsAt(Vec2 /*p*/) const { return false; }
    // The project trees drawn now, as clickable props.
    virtual std::vector<HitShape> hitShapes() const { return {}; }
};

// What the work sites need from the application: its clocks, its seed
// book and its screens. Until the application sets them they give noon,
// no date, no screens' visible areas and record nothing.
struct WorkSiteHooks {
    // The local hour of day, 0 to 23.
    std::function<int()> localHour = [] { return 12; };
    // Today's date as the user's locale writes it (medium style, no time).
    std::function<std::string()> dayText = [] { return std::string(); };
    // Seconds since 1970.
    std::function<double()> unixTime = [] { return 0.0; };
    // Records a bloomed plant; true when its kind was never grown before.
    std::function<bool(const Plant&)> recordPlant = [](const Plant&) { return false; };
    // Plant kinds grown at least once.
    std::function<std::int64_t()> kindsFound = [] { return std::int64_t{0}; };
    // A harvest was recorded, or a site with a harvest went away.
    std::function<void()> onGardenChange = [] {};
    // The top of the visible area (below any panel or menu bar) of the
    // screen with that frame, in world points; none when unknown.
    std::function<std::optional<double>(const Rect& frame)> visibleTop = [](const Rect&) {
        return std::optional<double>();
    };
    // Width and height in pixels of a biome's unlit house sprite.
    std::function<std::optional<Vec2>(std::string_view biome)> houseSprite = [](std::string_view) {
        return std::optional<Vec2>();
    };
};

// A worker's build site as drawn now.
struct BuildSite {
    std::size_t screen = 0;
    // The house picture, in that screen's root at 3 points a pixel.
    std::shared_ptr<stage::Layer> layer;
    // The biome of the site, when the site has chosen one.
    std::optional<Biome> biome;
};

// Wildlife and home events.
class EcoRenderer {
public:
    virtual ~EcoRenderer() = default;
    virtual void handle(const std::vector<EcoEvent>&) {}
    virtual void handle(const std::vector<HomeEvent>&) {}
    virtual void render(bool /*peerOnline*/) {}
    virtual void rebuild() {}
    // The work sites beside windows: boxes and platforms, redrawn each frame.
    virtual void updateProps() {}
    // The worker whose window box, or whose work platform, is at the point.
    virtual std::optional<std::int64_t> propOwner(Vec2 /*p*/) const { return std::nullopt; }
    virtual std::optional<std::int64_t> platformOwner(Vec2 /*p*/) const { return std::nullopt; }
    virtual void tend(std::int64_t /*workerID*/) {}
    virtual void pokePlatform(std::int64_t /*workerID*/) {}
    // Every creature with props or a balloon on stage.
    virtual bool showsProps() const { return false; }
    virtual bool showsBalloons() const { return false; }
    // The window boxes and work platforms drawn now, as clickable props.
    virtual std::vector<HitShape> hitShapes() const { return {}; }
    virtual void setSiteHooks(WorkSiteHooks) {}
    // The worker's build site, once one is drawn.
    virtual std::optional<BuildSite> buildSite(std::int64_t /*workerID*/) const { return std::nullopt; }
};

class OverlayController {
public:
    virtual ~OverlayController() = default;

    virtual void handle(const std::vector<WorldEvent>&) {}
    virtual void handleClaude(const std::vector<ClaudeWorkEvent>&) {}
    // Per-frame synchronisation of every layer with the world.
    virtual void render() {}
    virtual void updateClickThrough() {}
    // A speech bubble over the creature for that many seconds.
    virtual void showBubble(const std::string& /*text*/, std::int64_t /*creatureID*/, double /*seconds*/) {}
    // A sparkle at a world point.
    virtual void sparkle(Vec2 /*at*/) {}
    // Rings where a creature leaves for or comes back from the phone.
    virtual void portal(Vec2 /*at*/) {}
    // The celebration over a creature whose species' bond reached a new level.
    virtual void bondLevelUp(const Creature& /*c*/) {}
    // The title shown for the coming meeting.
    virtual void setMeetingTitle(const std::string& /*title*/) {}
    // A shooting star across the sky.
    virtual void shootingStar() {}
    // Whether the linked friend's screen is online (the doorway's log glows).
    virtual void setPeerOnline(bool) {}
    // One panel per current screen.
    virtual void rebuildScreens() {}
    // Each screen's usable area (world points), by the screen's frame: the
    // troupe draws nothing outside it, so no pixel of it covers a panel.
    // A screen not named is drawn on whole.
    struct UsableArea {
        Rect frame;
        Rect usable;
        bool operator==(const UsableArea&) const = default;
    };
    virtual void keepInside(const std::vector<UsableArea>& /*areas*/) {}

    virtual bool dragging() const { return false; }
    virtual bool showsBubbles() const { return false; }
    virtual bool showsProps() const { return false; }
    virtual bool showsBalloons() const { return false; }
    // The status menu's pause: presses, petting and hover text are ignored.
    virtual void setPaused(bool) {}
    // Hidden by the user, during calls or while away: every panel leaves the screen.
    virtual void setHidden(bool) {}
    // How many times a second the application's tick renders (while the
    // troupe is neither paused nor hidden).
    virtual void setTickRate(double /*hz*/) {}
    // The focus garden the planter shows and whether it is thirsty now;
    // without a garden no planter is drawn.
    virtual void setFocusGarden(const FocusPlanter* /*garden*/, std::function<bool()> /*thirsty*/) {}
    enum class GardenBurst { harvest, water };
    // Petals, sparkles and leaves (a harvest) or rain, sparkles and bubbles
    // (watering) from the planter.
    virtual void focusGardenBurst(GardenBurst) {}
    // Hearts, stars and sparkles over a creature (a snack streak's milestone).
    virtual void celebrateAt(const Creature&) {}
    // Desktop icons that creatures carry; their surfaces are left out.
    virtual std::set<std::int64_t> liftedIcons() const { return {}; }
    // The desktop-icon sensor that icon bounces and icon play read; none by default.
    virtual void setIcons(DesktopIcons*) {}

    virtual SpectacleRenderer& fx() { return *fx_; }
    virtual BonsaiRenderer& bonsaiFX() { return *bonsaiFX_; }
    virtual EcoRenderer& ecoFX() { return *ecoFX_; }

    // A real renderer takes the place of its null object (a null pointer
    // puts the null object back).
    void install(std::unique_ptr<SpectacleRenderer> fx) { fx_ = fx ? std::move(fx) : std::make_unique<SpectacleRenderer>(); }
    void install(std::unique_ptr<BonsaiRenderer> fx) { bonsaiFX_ = fx ? std::move(fx) : std::make_unique<BonsaiRenderer>(); }
    void install(std::unique_ptr<EcoRenderer> fx) { ecoFX_ = fx ? std::move(fx) : std::make_unique<EcoRenderer>(); }

    // What the user does to the troupe on the overlay; the application
    // assigns them after making the overlay, and until then they do nothing.
    // A double click on a creature (its id): the greeting.
    std::function<void(std::int64_t)> onDoubleClick = [](std::int64_t) {};
    // A right click on a creature (its id): its context menu.
    std::function<void(std::int64_t)> onRightClick = [](std::int64_t) {};
    // A click (press and release without a drag) on a coding-agent worker:
    // its session's terminal comes to the front.
    std::function<void(const Creature&)> onWorkerClicked = [](const Creature&) {};
    // The hover text of a worker's job; an empty text shows nothing.
    std::function<std::string(const Job&, bool dozing)> describeJob = [](const Job&, bool) { return std::string(); };

private:
    std::unique_ptr<SpectacleRenderer> fx_ = std::make_unique<SpectacleRenderer>();
    std::unique_ptr<BonsaiRenderer> bonsaiFX_ = std::make_unique<BonsaiRenderer>();
    std::unique_ptr<EcoRenderer> ecoFX_ = std::make_unique<EcoRenderer>();
};
