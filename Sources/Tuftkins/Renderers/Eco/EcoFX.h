#pragma once
// The eco renderer: the home and wildlife layer of the overlay, and the work
// sites beside the workers' windows (shelf or island, moss carpet, window
// box, night lantern, shelf extras and float rides). The overlay stage makes
// it with itself and keeps it for the process.
//
// This file is the object's core: its state, its frame order and the layer
// helpers. The passes live one family per file beside it: EcoSites.cpp (the
// per-frame work-site pass), EcoSiteClicks.cpp (hits, pokes and tending),
// EcoShelfExtras.cpp (trees, cabin, swing, envelope, snail), EcoRides.cpp
// (float rides), EcoGardenEffects.cpp (what happens in a window box) and
// EcoHome.cpp (the home and wildlife passes).

#include "Biome.h"
#include "Overlay/OverlayService.h"
#include "Overlay/Picture.h"
#include "PorchArt.h"
#include "PropArt.h"
#include "Stage.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class OverlayStage;

class EcoFX final : public EcoRenderer {
public:
    using LayerRef = std::shared_ptr<stage::Layer>;

    // One creature's work site; every time in it is media time.
    struct PropState {
        std::size_t screen = 0;
        LayerRef moss;
        PictureKey mossPicture;
        double mossSince = 0;  // 0: the shelf was never shown
        double anchorX = 0;
        std::vector<Plant> harvest;
        double nextSparkle = 0;
        double nextFirefly = 0;
        std::string glow;
        int contentRows = 10;
        std::size_t recorded = 0;
        LayerRef item;  // the window box, made with the site
        LayerRef shelf;
        int shelfPx = 0;
        std::optional<Biome> biome;
        LayerRef decor;
        PictureKey decorPicture;
        double nextCritter = 0;
        LayerRef build;
        PictureKey buildPicture;
        std::optional<Biome> lastBiome;
        std::int64_t lastBlocks = 0;
        std::optional<std::string> project;
        double nextChimney = 0;
        LayerRef flag;
        bool doneCelebrated = false;
        double nextAmbient = 0;
        LayerRef weatherLayer;
        PictureKey weatherPicture;
        double nextRain = 0;
        double nextHelperBlock = 0;
        std::vector<LayerRef> helpers;
        LayerRef lantern;
        LayerRef extra;
        PictureKey extraPicture;  // the extra's, when a painter draws it whole
        LayerRef extra2;
        double nextBird = 0;
        double lastShelfX = 0;
        double snailFacing = 1;
        double snailTuckedUntil = 0;
        double swingBoostUntil = 0;
        PictureKey shelfPicture;
        PictureKey carpetPicture;  // the carpet woven over the shelf, when it is one
        std::optional<double> lastBounce;
        bool wasOnShelf = false;
        PictureKey boxPicture;  // the window box's
        std::int64_t beat = 0;
        bool celebrated = false;
        std::optional<double> lingerUntil;
        // The window the site stands on or beside, as last drawn: it goes
        // with the window.
        std::optional<std::int64_t> window;
        // The job the site last drew: a new job starts its counters afresh.
        std::optional<std::uint64_t> jobSeed;
    };

    // The ride a floating creature holds over itself, and what its picture
    // was painted from.
    struct RideState {
        LayerRef layer;
        PictureKey picture;
    };

    // `mediaTime` is the overlay's media clock; `random` its source of
    // visual chances, uniform in [0, 1].
    EcoFX(OverlayStage& overlay, World& world, std::function<double()> mediaTime, std::function<double()> random);
    EcoFX(const EcoFX&) = delete;
    EcoFX& operator=(const EcoFX&) = delete;

    // ---- EcoRenderer ----
    void handle(const std::vector<EcoEvent>& events) override;
    void handle(const std::vector<HomeEvent>& events) override;
    void render(bool peerOnline) override;
    void rebuild() override;
    void updateProps() override;
    std::optional<std::int64_t> propOwner(Vec2 p) const override;
    std::optional<std::int64_t> platformOwner(Vec2 p) const override;
    void tend(std::int64_t workerID) override;
    void pokePlatform(std::int64_t workerID) override;
    bool showsProps() const override { return !props_.empty(); }
    bool showsBalloons() const override { return !balloons_.empty(); }
    std::vector<HitShape> hitShapes() const override;
    void setSiteHooks(WorkSiteHooks hooks) override;

    // ---- What tests and the sub-steps read ----
    const std::map<std::int64_t, PropState>& props() const { return props_; }
    std::optional<BuildSite> buildSite(std::int64_t workerID) const override
    {
        const auto it = props_.find(workerID);
        if (it == props_.end() || !it->second.build)
            return std::nullopt;
        return BuildSite{it->second.screen, it->second.build, it->second.biome};
    }
    std::map<std::int64_t, PropState>& props() { return props_; }
    const std::map<std::int64_t, RideState>& balloons() const { return balloons_; }
    const std::map<std::int64_t, double>& nextButterfly() const { return nextButterfly_; }
    // Where slot 0 to 2 of the site's box plants its plant: x, soil and top,
    // in the points of the site's screen root.
    struct SlotPoint {
        double x = 0, soil = 0, top = 0;
    };
    SlotPoint slotPoint(const PropState& s, int slot, const Job* job) const;
    // The window box's picture inputs.
    static PropArt::BoxSlots boxSlots(const GardenBox& box);
    // The hour of day, 0 to 23, from the app's clocks.
    int localHour() const;
    // Moves a placed layer back inside screen si: 4 points from its sides and
    // below the top of its visible area.
    void keepBelowMenuBar(const LayerRef& layer, std::size_t si) const;

    // ---- Window-box garden effects (EcoGardenEffects.cpp) ----
    // A garden action played once at the site's box (a seed, a watering can,
    // a shooed aphid, weeds, a bloom, a snap, a ladybug, a mystery, a
    // harvest, a shower); nothing without the site's screen.
    void gardenEffect(const GardenAction& action, PropState& s, const Job& job);
    // A cloud drifting over the box with its rain, then a rainbow.
    void rainShower(PropState& s);

    // ---- The home's props (EcoHome.cpp) ----
    // `placed`: what a prop's layers were last placed from (see unchanged).
    struct Hanging {
        LayerRef layer;
        LayerRef rope;
        PictureKey picture;
        std::vector<double> placed;
    };
    // What the vegetable bed shows of one plot: its crop and how it looks.
    // Growth creeps on every tick; the picture changes only with these.
    struct BedLook {
        std::optional<PatchPlot::Crop> crop;
        PorchArt::PlotLook look;
        bool operator==(const BedLook&) const = default;
    };
    struct Bed {
        LayerRef layer;
        std::vector<BedLook> shown;
    };
    // A layer and what the picture it shows was painted from.
    struct Pictured {
        LayerRef layer;
        PictureKey picture;
    };
    struct Glowing {
        LayerRef layer;
        LayerRef glow;
        PictureKey picture;
        std::vector<double> placed;
    };
    struct Lantern {
        LayerRef layer;
        LayerRef glow;
        PictureKey picture;
        std::vector<double> placed;
    };
    struct DoorLog {
        LayerRef layer;
        LayerRef glow;
        double side = 0;
        PictureKey picture;
    };
    std::optional<DoorLog> logLayer;
    std::optional<Hanging> pantryLayer;
    std::optional<Pictured> barrelLayer;
    std::optional<Hanging> basketLayer;
    double nextBarrelDrip = 0;
    std::optional<Bed> patchLayer;
    // How many times the bed's picture was asked of its painter: once for
    // each new look of the bed, not on every tick its plots grow.
    std::int64_t bedPaints() const { return bedPaints_; }
    std::optional<Hanging> mailLayer;
    std::optional<Pictured> mailPanel;
    std::map<std::int64_t, Lantern> lanternLayers;
    std::optional<Pictured> seasonLayer;
    std::optional<Glowing> jarLayer;
    double nextPetal = 0;
    LayerRef vaneLayer;
    std::vector<double> vanePlaced;
    LayerRef cakeLayer;
    double nextStar = 0;
    // ---- Wildlife: critters, birds, the hive with its bees (EcoWildlife.cpp) ----
    using Bee = Pictured;  // a bee and its wing frame
    std::map<std::int64_t, Pictured> critterLayers;
    std::map<std::int64_t, Pictured> birdLayers;
    LayerRef hiveLayer;
    std::vector<Bee> beeLayers;
    // ---- end of wildlife ----
    // How many times a swaying or flickering home prop (pantry, basket,
    // mailbox, lanterns, jar, vane) was placed anew; a frame whose inputs are
    // those of the last places none.
    std::int64_t homePlacements() const { return homePlacements_; }
    // Each bubble and burst the home's reactions ask of the overlay, as one
    // line of text (tests follow the reactions with it).
    std::function<void(const std::string&)> onOverlayCall;

private:
    // ---- The work-site pass (EcoSites.cpp) ----
    void siteShelf(PropState& s, const Creature& c, Job& job, const Surface& shelf, std::size_t si, Vec2 origin,
                   double now);
    void siteAfterBuild(std::int64_t id, PropState& s, const Job& job, const Surface& shelf, std::size_t si, Vec2 origin, double now);
    void siteBox(PropState& s, const Creature& c, const Job& job, Vec2 anchor, std::size_t si, Vec2 origin, double now);
    void dropSite(std::int64_t id, PropState& s, double now, bool& keep);
    void handOffHouse(const PropState& s);
    void updateBalloon(const Creature& c);
    // The rides of creatures that left the world mid-ride drift away too.
    void dropRidesOfGoneCreatures();
    void driftAway(const LayerRef& ride);
    void updateShelfExtra(std::int64_t id, PropState& s, const Job& job, const Surface& shelf, std::size_t si,
                          Vec2 origin);

    // ---- The build site: a seam filled when it arrives ----
    // The build site beside a coding-agent session: its house grows block by
    // block, with flag, chimney, helpers' blocks and the session's weather.
    void updateBuild(PropState& s, const Creature& c, const Job& job, double ground, double x, std::size_t si,
                     Vec2 origin);
public:
    // The points of the house that stand after that many blocks: 15 per
    // 5-pixel row up to the highest row laid; 0 before the first block.
    static double builtHeight(Biome biome, std::int64_t blocks);

private:
    // ---- The work site's wildlife (EcoSiteWildlife.cpp): one-shots only ----
    // A spring mushroom where the worker bounced up to its shelf.
    void springMushroom(Vec2 at, std::size_t si);
    // The island's small life: ambient puffs, a critter, a visiting bird,
    // fireflies over the box at night, butterflies over a ripe harvest.
    void islandAmbient(Biome biome, std::size_t si, const Surface& shelf, Vec2 origin);
    void spawnCritter(Biome biome, std::size_t si, const Surface& shelf, Vec2 origin, bool flip);
    void spawnBird(const PropState& s, double side);
    void spawnFirefly(const PropState& s);
    void spawnButterfly(const PropState& s);

    // ---- The home and wildlife passes (EcoHome.cpp), in frame order ----
    void renderLog(bool peerOnline);
    void renderCritters();
    void renderBirds();
    void renderPantry();
    void renderBarrel();
    void renderBasket();
    void renderPatch();
    void renderMailbox();
    void renderMailPanel();
    void renderLanterns();
    void renderHive();
    void renderSeason();
    void renderJar();
    void renderVane();
    void renderBirthday();
    void renderShootingStars();
    // The home's layer helpers: the screen and point in its root of a world
    // point, putting a layer on a screen, the home's pop-in and its hanging rope.
    std::optional<std::pair<std::size_t, stage::Point>> local(Vec2 p) const;
    void attach(const LayerRef& layer, std::size_t si) const;
    void homePopIn(const LayerRef& layer);
    // The home's fade: from the opacity the layer shows now (a dim glow
    // does not light up first) to nothing in 0.5 s, then the layer goes.
    void homeFadeOut(const LayerRef& layer);
    LayerRef homeRope(const std::string& name) const;
    // Whether a prop's layers were last placed from just these inputs (its
    // screen, its place in whole points, its sway in whole device pixels, the
    // steps of its flicker) and its picture was not painted anew (that is
    // keyed apart, by what it is painted from); when not, the inputs are kept
    // as the ones it is placed from now.
    bool unchanged(std::vector<double>& shown, std::initializer_list<double> inputs, bool repainted = false);
    std::int64_t homePlacements_ = 0;
    std::int64_t bedPaints_ = 0;
    Hanging hangingPair(const std::string& name);
    // Hangs a prop from the porch point `at` (its screen and root point),
    // swayed sideways by `sway`: its picture's top `top` points below the
    // porch, its rope reaching `ropeEnd` points down to the picture's hook.
    // `image` is the picture when it was painted anew. Nothing is placed
    // anew while the inputs stay those of the last frame (see unchanged).
    void hang(Hanging& e, const std::pair<std::size_t, stage::Point>& at, double sway,
              const std::optional<std::shared_ptr<const Image>>& image, double top, double ropeEnd);
    void dropHanging(std::optional<Hanging>& entry);
    template <class Entry>
    void dropKeyed(std::optional<Entry>& entry)
    {
        if (!entry)
            return;
        homeFadeOut(entry->layer);
        entry.reset();
    }
    template <class Entry>
    void dropGlowing(std::optional<Entry>& entry)
    {
        if (!entry)
            return;
        homeFadeOut(entry->layer);
        homeFadeOut(entry->glow);
        entry.reset();
    }
    // The house's shake after a nudge, in points sideways: 4 at the most,
    // gone after 3.5 s; none while the home hangs under the top edge.
    double houseWobble() const;
    // The home's reactions, through the overlay.
    void homeBurst(const std::vector<std::pair<std::string, std::shared_ptr<const Image>>>& sprites, Vec2 at,
                   double up, int count, double dxLo, double dxHi, double dyLo, double dyHi, double duration,
                   double delay, double stagger);
    void homeBubble(const std::string& text, std::int64_t by, double seconds);
    bool chance(int oneIn);
    std::size_t pick(std::size_t n);
    void handleHome(const HomeEvent& event);

    // ---- Layer helpers ----
    // A layer for pixel art on screen si, not yet attached.
    LayerRef pixelLayer(std::size_t si, stage::Point anchor, const std::string& name) const;
    void popIn(const LayerRef& layer);
    // Fades the layer out over `seconds` and then takes it away.
    void fadeOut(const LayerRef& layer, double seconds);
    void animate(const LayerRef& layer, const std::string& key, stage::Animation animation);
    void wobble(const LayerRef& layer, double amplitude);
    static void setPositionIfChanged(const LayerRef& layer, stage::Point p);
    static void setImage(const LayerRef& layer, const std::shared_ptr<const Image>& image);
    std::shared_ptr<Creature> creature(std::int64_t id) const;
    double uniform(double lo, double hi);
    bool hasScreen(std::size_t si) const;

    // ---- The work site's wildlife (EcoSiteWildlife.cpp) ----
    // A burst at a point of screen si's root, told to onOverlayCall first.
    void siteBurst(const std::vector<std::pair<std::string, std::shared_ptr<const Image>>>& sprites, std::size_t si,
                   Vec2 at, int count, double dxLo, double dxHi, double dyLo, double dyHi, double duration);
    // Held only by the renderer: a bird's late song checks it is still alive.
    std::shared_ptr<int> siteAlive_ = std::make_shared<int>(0);
    // ---- end of the work site's wildlife ----

    OverlayStage& overlay_;
    World& world_;
    std::function<double()> now_;
    std::function<double()> random_;
    WorkSiteHooks hooks_;
    std::map<std::int64_t, PropState> props_;
    std::map<std::int64_t, RideState> balloons_;
    std::map<std::int64_t, double> nextButterfly_;
};
