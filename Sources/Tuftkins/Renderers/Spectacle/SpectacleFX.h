#pragma once
// The spectacle renderer: the one object that draws the world's features on
// the overlay (grove, moss, sprouts, gardens, plan boards, pods, what
// creatures think, hold and carry, and the sky, weather, structures and
// expeditions) and turns their events into one-shot feedback. The overlay
// stage makes it with itself and the world and keeps it for the process.
//
// This file is the object's core: its tables, the frame order of its passes,
// the spin marks, and the layer helpers every pass and handler shares. The
// passes and handlers live one family per file beside it.

#include "Overlay/OverlayService.h"
#include "Renderers/Spectacle/SpectacleTables.h"
#include "Image.h"
#include "Stage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

class OverlayStage;

namespace SpectacleColors {
// The system's named colours, as the overlay's effects show them.
constexpr stage::Color pink{1.0, 45 / 255.0, 85 / 255.0, 1};
constexpr stage::Color black{0, 0, 0, 1};
constexpr stage::Color white{1, 1, 1, 1};
}  // namespace SpectacleColors

class SpectacleFX final : public SpectacleRenderer {
public:
    using LayerRef = std::shared_ptr<stage::Layer>;
    using Pass = void (SpectacleFX::*)();
    struct NamedPass {
        std::string_view name;
        Pass pass;
    };

    // `mediaTime` is the overlay's media clock; `random` its source of visual
    // chances, uniform in [0, 1].
    SpectacleFX(OverlayStage& overlay, World& world, std::function<double()> mediaTime,
              std::function<double()> random);
    SpectacleFX(const SpectacleFX&) = delete;
    SpectacleFX& operator=(const SpectacleFX&) = delete;

    // ---- What the overlay and the application call ----
    void handle(const std::vector<GroveEvent>& events) override;
    void handle(const std::vector<SpectacleEvent>& events) override;
    void handle(const std::vector<BuildEvent>& events) override;
    void handle(const std::vector<TerrainEvent>& events) override;
    void handle(const std::vector<ExpeditionEvent>& events) override;
    void handle(const std::vector<TeamEvent>& events) override;
    void handle(const std::vector<MossEvent>& events) override;
    void handle(const std::vector<SproutEvent>& events) override;
    void handle(const std::vector<GardenEvent>& events) override;
    void handle(const std::vector<ClaudePlanEvent>& events) override;
    void handle(const std::vector<MerchantEvent>& events) override;
    void handle(const std::vector<AdventureEvent>& events) override;
    void handleWorld(const WorldEvent& event) override;
    void render() override;
    void renderCompact() override;
    void rebuild() override;
    std::optional<double> spinning(std::int64_t creatureID) const override;
    std::vector<LayerRef> compactKeep() const override;
    void describePlant(std::int64_t i) override;
    void describeHouse(std::int64_t i) override;

    // Every frame's passes in their drawing order, and the five that compact
    // mode on a single screen keeps.
    static const std::array<NamedPass, 33>& framePasses();
    static const std::array<NamedPass, 5>& compactPasses();
    // Told each pass's name just before it runs (tests follow the frame with it).
    std::function<void(std::string_view)> onPass;

    SpectacleTables& tables() { return t_; }
    const SpectacleTables& tables() const { return t_; }

    // ---- The layer helpers every pass and handler uses ----
    // The screen showing a world point and the point in that screen's root;
    // nothing when there are no screens.
    std::optional<std::pair<std::size_t, stage::Point>> local(Vec2 p) const;
    // Puts the layer on screen si's root (nothing for a screen that is not there).
    void attach(const LayerRef& layer, std::size_t si) const;
    // A layer for pixel art: square pixels at any magnification.
    static LayerRef pixelLayer();
    // Grows the layer in from a tenth of its size, overshooting a little.
    void popIn(const LayerRef& layer);
    // A vertical squash and rebound of `amount` (0.2: a fifth of its height).
    void boing(const LayerRef& layer, double amount);
    // Sets the opacity, and takes the layer away once the change is done when asked.
    void fade(const LayerRef& layer, double opacity, bool remove);
    // A caption floating up from above grove plant `plot`.
    void label(const std::string& text, std::int64_t plot, stage::Color color);
    // A text that pops, rises by `rise` points and fades over `duration`
    // seconds at a point of screen si's root, then takes itself away. The
    // text is shown as it is: nothing in it is markup.
    void floatText(const std::string& text, std::size_t si, stage::Point at, stage::Color color, double size,
                   double rise, double duration);

    // The names layers go by in the layer tree: "fx.planLayers[7]", and
    // "fx.podLayers[alpha].rope" for one part of a many-layer entry.
    static std::string layerName(std::string_view table, const std::string& key, std::string_view part = {});
    static std::string layerName(std::string_view table, std::int64_t key, std::string_view part = {});
    // Every held layer, one line each: name, bounds, position, anchor, z,
    // opacity and animation keys.
    std::string dump() const;

private:
    // ---- Frame passes, in frame order (one family per file) ----
    void renderGrove();
    void renderGliders();
    void renderKite();
    void renderSpirits();
    void renderWind();
    void renderCampfire();
    void renderFerry();
    void renderMerchant();
    void renderVillage();
    void renderBridges();
    void renderStairs();
    void renderRails();
    void renderExpeditions();
    void renderMoss();
    void renderFireflies();
    void renderMoods();
    void renderHeldProps();
    void renderSeedlings();
    void renderGarden2();
    void renderSeason();
    void renderWeather();
    void renderPods();
    void renderNotch();
    void renderCornerBranch();
    void renderCornerStumps();
    void renderTopStructures();
    void renderLift();
    void renderCarried();
    void renderPlans();
    void renderRoutes();
    void renderRopes();
    void renderSpectacle();
    void renderBalls();

    void runPasses(const NamedPass* first, const NamedPass* last);
    // Drops the spin marks of creatures that are gone, have landed, or were
    // thrown more than 3 s ago.
    void cleanSpinMarks();
    std::shared_ptr<Creature> creature(std::int64_t id) const;
    // Adds an animation that starts now on the media clock, which may be ahead of the stage's last frame.
    void animate(const LayerRef& layer, const std::string& key, stage::Animation animation);
    double uniform(double lo, double hi);

    OverlayStage& overlay_;
    World& world_;
    std::function<double()> now_;
    std::function<double()> random_;
    SpectacleTables t_;
    // The screen roots layers were last attached to, so that a rebuild can
    // move each layer to the new root of the same screen.
    mutable std::vector<LayerRef> roots_;

    // ---- plans, pods, creature overlays ----
public:
    // The world point over plank i of the worker's plan board, on its
    // window's top edge; nothing without a plan, a window or its frame. The
    // board keeps to the end of the window away from the project's tree.
    std::optional<Vec2> plankPoint(const Creature& worker, std::int64_t i) const;

private:
    // ---- sky, weather and shows ----
    // Window tops, then floors, each at least 40 pt wide: where rain and snow land.
    std::vector<Surface> weatherSurfaces() const;
    // A spot on the surfaces, wider ones proportionally more often; nothing
    // when none is wide enough.
    std::optional<Vec2> weatherSpot(const std::vector<Surface>& surfaces);
    void raindrop(Vec2 at, double slant);
    void splash(std::size_t si, stage::Point at);
    void drip(Vec2 from);
    void flake(Vec2 onto, double drift);
    void renderSnowCaps(const std::vector<Surface>& surfaces, double now);
    void renderSnowmen();
    void renderLeaves(double now);
    void renderShards(const Spectacle& spectacle);
    void meteor(Vec2 from, Vec2 to);
    void startEmitter(bool petals);
    void stopEmitter();
    void releaseLanterns();
    // Plays a one-shot animation under `key`; when it ends, the layer is taken away.
    void oneShot(const LayerRef& layer, const std::string& key, stage::Animation animation);
    // Runs `work` that many seconds from now on the media clock, unless the renderer is gone by then.
    void later(double seconds, std::function<void()> work);
    // Held only by the renderer: deferred work (the stretch-break bubbles,
    // among others) checks it is still alive.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    // Fades out, takes away and forgets every entry whose id was not seen this frame.
    template <class Table, class Seen, class Fade>
    void dropUnseen(Table& table, const Seen& seen, Fade&& fadeEntry)
    {
        for (auto it = table.begin(); it != table.end();) {
            if (seen.contains(it->first)) {
                ++it;
                continue;
            }
            fadeEntry(it->second);
            it = table.erase(it);
        }
    }
    // A layer made for a table entry: named after it, anchored, at its depth.
    static LayerRef tableLayer(std::string name, stage::Point anchor, double z);
    // Sets a picture and its size only when they differ from what the layer shows.
    static void show(const LayerRef& layer, const std::shared_ptr<const Image>& image, double pointsPerPixel);

    // ---- building and expeditions ----
public:
    // The route line of a creature's expedition as it was planned: from its
    // body centre, each leg from its take-off to its landing, straight for
    // walks, climbs and bridges, arched for the rest. Every point is relative
    // to `origin` (the origin of the screen the line hangs on).
    static stage::Path routePath(const Expedition& expedition, Vec2 bodyCentre, Vec2 origin);

private:
    // A block flying in an arc from a stair into the taker's stack.
    void flyBlock(Vec2 from, const Creature& taker);
    // Draws, or draws anew, the route line of creature id's expedition.
    void showRoute(std::int64_t id);
    // The ferry's two boat frames, painted once, and the one it shows.
    std::array<std::shared_ptr<const Image>, 2> ferryFrames_;
    std::int64_t ferryFrameShown_ = -1;

    // ---- moss, sprouts and gardens ----
public:
    // The seed of a strand or bridge from its key: stable across runs.
    static std::uint64_t mossKeyHash(std::string_view key);

    // How many times the moss pass has placed its sprites anew; a frame whose
    // moss inputs are those of the last one places nothing.
    std::int64_t mossRebuilds() const { return mossRebuilds_; }

private:
    struct MossPass {
        std::set<std::string> placed;
    };
    // Everything the moss sprites are placed and painted from, as of the last
    // time they were. What the world grows continuously (moss minutes,
    // vines, patches, sprouts) enters only as the steps and whole points the
    // sprites show.
    struct MossSteps {
        std::vector<std::pair<stage::Layer*, Rect>> screens;
        std::vector<double> sway;
        std::vector<int> carpetLengths;
        std::vector<int> floorLengths;
        // Each vine's key, anchor, screen, rounded place and length, and each pad's id, screen and rounded place.
        std::vector<std::tuple<std::string, MossVine::Anchor, std::size_t, stage::Point, int>> vines;
        std::vector<std::tuple<std::int64_t, std::size_t, stage::Point>> pads;
        // Each patch's id, screen, rounded place, length and density.
        std::vector<std::tuple<std::int64_t, std::size_t, stage::Point, int, double>> patches;
        // Each sprout's id, kind, bed, offset, drawing stage and tint.
        std::vector<std::tuple<std::int64_t, MossSprout::Kind, std::int64_t, double, std::int64_t,
                               std::optional<std::uint32_t>>>
            sprouts;
        bool carpets = false;
        bool bloom = false;
        bool night = false;
        bool winter = false;
        bool dry = false;
        double cover = 0;
        double edgeDensity = 0;
        double floorStep = 0;
        bool operator==(const MossSteps&) const = default;
    };
    struct MossInputs {
        std::map<std::int64_t, Rect> windows;
        std::vector<Surface> topEdges;
        std::vector<Surface> surfaces;
        std::vector<MossBridge> bridges;
        MossSteps steps;
    };
    // Forgets what the moss was placed from, so that the next frame places it anew.
    void forgetMossInputs() { mossShown_.reset(); }
    std::optional<MossInputs> mossShown_;
    MossSteps mossNext_;
    // Each window's move since the last moss pass, by window id.
    std::vector<std::pair<std::int64_t, Vec2>> mossMotion_;
    std::int64_t mossRebuilds_ = 0;

    // ---- the hanging home and the top structures ----
public:
    // How many frames placed the hanging home, or the top structures, anew;
    // a frame whose inputs are those of the last one places nothing.
    std::int64_t notchPlacements() const { return notchPlacements_; }
    std::int64_t topStructurePlacements() const { return topStructurePlacements_; }
    // How many frames placed the corner branches anew.
    std::int64_t branchPlacements() const { return branchPlacements_; }
    // How many frames placed the garden props (flags, ducks, blankets) anew.
    std::int64_t gardenPlacements() const { return gardenPlacements_; }

private:
    // What the hanging home, its hammock and its swing are placed and
    // painted from: the screen, the home's band, its nudge and swing in
    // whole device pixels, and what its pictures show.
    struct NotchInputs {
        stage::Layer* root = nullptr;
        Rect frame;
        double scale = 1;
        NotchHome home;
        double nudge = 0;
        double swing = 0;
        bool lights = false;
        std::int64_t month = 0;
        bool mailWaiting = false;
        std::int64_t houseStage = 0;
        std::int64_t daisies = 0;
        bool night = false;
        bool operator==(const NotchInputs&) const = default;
    };
    // The same for the nest hut and the leaf swing, with both nudges' swings.
    struct TopStructureInputs {
        std::vector<std::pair<stage::Layer*, Rect>> screens;
        std::vector<Rect> worldScreens;
        std::vector<TopStructureSpot> spots;
        bool lights = false;
        std::int64_t houseStage = 0;
        double hutSwing = 0;
        double leafSwing = 0;
        bool operator==(const TopStructureInputs&) const = default;
    };
    // What the corner branches were last placed from: the perches, the panels and the world's screens.
    struct BranchInputs {
        std::vector<Surface> branches;
        std::vector<std::pair<stage::Layer*, Rect>> screens;
        std::vector<Rect> worldScreens;
    };
    // Forgets what they were placed from: the next frame places them anew.
    void forgetHomeInputs()
    {
        notchShown_.reset();
        topStructuresShown_.reset();
        branchesShown_.reset();
    }
    std::optional<BranchInputs> branchesShown_;
    std::vector<std::pair<stage::Layer*, Rect>> branchScreensNext_;
    std::int64_t branchPlacements_ = 0;
    std::optional<NotchInputs> notchShown_;
    std::optional<TopStructureInputs> topStructuresShown_;
    TopStructureInputs topStructuresNext_;
    std::int64_t notchPlacements_ = 0;
    std::int64_t topStructurePlacements_ = 0;
    // Puts one moss sprite at a point of screen si's root, painting it with
    // `paint` only when it is handed other arguments than before.
    template <class Paint, class... Args>
    void placeMoss(MossPass& pass, const std::string& key, std::size_t si, stage::Point at, stage::Point anchor,
                   bool flip, double rotate, Paint paint, const Args&... args);
    // Puts one garden prop, bottom centre, at a world point, painted by
    // `paint` from `args`; false without a screen.
    template <class Paint, class... Args>
    bool putGarden(std::set<std::string>& seen, const std::string& key, Vec2 at, bool flip, Paint paint,
                   const Args&... args);
    // One garden prop as the garden pass puts it: a win flag (its place in
    // the list, its window and whole offset, its tint), a worker's duck, the
    // picnic or the bedtime blanket, at a world point, mirrored or not.
    struct GardenProp {
        enum class Kind { flag, duck, picnic, blanket };
        Kind kind = Kind::flag;
        std::int64_t index = 0;
        std::int64_t id = 0;
        std::int64_t offset = 0;
        Vec2 at;
        bool flip = false;
        int tint = 0;
        bool operator==(const GardenProp&) const = default;
    };
    // Everything the garden props are placed from: the screens and the props.
    struct GardenPropInputs {
        std::vector<std::pair<stage::Layer*, Rect>> screens;
        std::vector<GardenProp> props;
        bool operator==(const GardenPropInputs&) const = default;
    };
    std::optional<GardenPropInputs> gardenShown_;
    GardenPropInputs gardenNext_;
    std::int64_t gardenPlacements_ = 0;
    void renderSummaryBoards();
    void gardenGust();
    // True with probability p; a certainty draws nothing.
    bool chance(double p);
    template <std::size_t N>
    std::string pickLine(const std::array<const char*, N>& lines)
    {
        const auto i = std::min<std::size_t>(static_cast<std::size_t>(uniform(0, static_cast<double>(N))), N - 1);
        return lines[i];
    }

    // ---- grove, spirits, village, merchant and houses ----
public:
    // The gems a sale throws from the cart: for each gem kind of the item's
    // price, that many of the kind's gem pictures.
    static std::vector<std::shared_ptr<const Image>> saleGems(VillageItem item);
    // How overgrown a village house is by its age on the wall clock: 0 under
    // 6 hours (or with no build time), then 1, 2, 3 and from a week on 4.
    static int houseStage(const House& house, double wallClock);

private:
    // 1 while a bounced bouncecap is squashed or a snapjaw snaps, else 0.
    int plantVariant(std::int64_t i, GroveKind kind, double now) const;
    // Takes plant i's layers and bracket away (fading the plant when asked) and forgets them.
    void dropPlant(std::int64_t i, bool fadeOut);
    // The village entry's items and mine, drawn by the village pass with the
    // entry's foot at p on screen si.
    // The layers of village slot `index` showing a `kind`: made, popping in,
    // when the slot showed nothing or something else (with its pennant).
    SpectacleTables::House& villageSlot(std::int64_t index, SpectacleTables::House::Kind kind, double z);
    void dropPennant(std::int64_t index);
    void renderItem(std::int64_t index, VillageItem item, std::size_t si, stage::Point p);
    void renderMine(std::int64_t index, std::size_t si, stage::Point p);
    // ---- end of grove, spirits, village, merchant and houses ----
};
