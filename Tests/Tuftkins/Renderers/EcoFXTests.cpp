// The eco renderer's work sites on the headless panels: the site's life
// beside a window, the shelf, moss, lantern and box layers, the harvest's
// bubbles, the house hand-off, clicks on shelves and boxes, and float rides.

#include "Overlay/OverlayRig.h"
#include "Renderers/Eco/EcoFX.h"

#include "Grove/Grove.h"
#include "Layer.h"
#include "PropArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t ecoWindowID = 5;

struct SiteRig : OverlayRig {
    int hour = 12;
    int gardenChanges = 0;
    std::vector<PlantKind> recordedKinds;
    std::set<PlantKind> kinds;

    SiteRig()
    {
        world.setEnvironment({screen0}, {WindowInfo{ecoWindowID, Rect{200, 100, 400, 500}, {}, {}, false}}, {});
        WorkSiteHooks hooks;
        hooks.localHour = [this] { return hour; };
        hooks.dayText = [] { return std::string("Nov 15, 2023"); };
        hooks.unixTime = [] { return 1700049600.0; };
        hooks.recordPlant = [this](const Plant& p) {
            recordedKinds.push_back(p.kind);
            return kinds.insert(p.kind).second;
        };
        hooks.kindsFound = [this] { return static_cast<std::int64_t>(kinds.size()); };
        hooks.onGardenChange = [this] { ++gardenChanges; };
        hooks.houseSprite = [](std::string_view) { return std::optional<Vec2>(Vec2{40, 30}); };
        eco().setSiteHooks(hooks);
    }

    EcoFX& eco()
    {
        auto* fx = dynamic_cast<EcoFX*>(&overlay->ecoFX());
        if (!fx)
            throw std::runtime_error("the stage made no eco renderer");
        return *fx;
    }

    // A worker with a job at the test window: on a shelf to the window's
    // right, or (shelfSide none) at a spot on the floor.
    std::shared_ptr<Creature> worker(std::int64_t id, std::optional<double> shelfSide, Job::Kind kind = Job::Kind::hobby,
                                     std::uint64_t seed = 11)
    {
        auto c = standing(id, {700, 0});
        c->job = Job(Craft::garden, kind, ecoWindowID, seed, 0);
        c->job->shelfSide = shelfSide;
        c->job->phase = Job::Phase::working;
        if (!shelfSide)
            c->job->spot = Vec2{150, 0};
        return c;
    }

    void frame() { overlay->render(); }
    const EcoFX::PropState& site(std::int64_t id) { return eco().props().at(id); }
    Surface shelfOf(Creature& c) { return *world.jobShelf(*c.job, c.id); }
};

Plant grown(PlantKind kind, bool golden = false)
{
    Plant p;
    p.kind = kind;
    p.growth = 1;
    p.golden = golden;
    return p;
}

bool inRoot(const SiteRig& rig, const std::shared_ptr<stage::Layer>& layer)
{
    return layer && layer->superlayer() == rig.overlay->screenRefs()[0].root;
}

}  // namespace

TEST(EcoSites, AShelfSiteDrawsShelfBoxAndMossInTime)
{
    SiteRig rig;
    rig.world.villageOn = false;  // a plain plank shelf, no island
    auto c = rig.worker(1, 1.0, Job::Kind::claude);
    rig.frame();
    const auto& s = rig.site(1);
    const Surface S = rig.shelfOf(*c);
    ASSERT_DOUBLE_EQ(S.maxX - S.minX, 182);
    ASSERT_TRUE(s.shelf);
    EXPECT_EQ(s.shelfPx, 61);
    EXPECT_EQ(s.shelf->name(), "props[1].shelf");
    EXPECT_EQ(s.shelf->bounds().width, 183);
    EXPECT_EQ(s.shelf->bounds().height, 27);
    EXPECT_EQ(rig.overlay->screenRefs()[0].root->sublayers().front(), s.shelf);  // beneath everything
    EXPECT_EQ(s.shelf->position(), (stage::Point{std::round(S.minX), std::round(S.y)}));
    EXPECT_TRUE(inRoot(rig, s.item));
    EXPECT_EQ(s.item->bounds().width, 114);
    const Vec2 anchor = *rig.world.jobAnchor(*c->job, 1);
    EXPECT_EQ(s.item->position(), (stage::Point{std::round(anchor.x), std::round(anchor.y)}));

    // A coding session's moss shows after 36 s, no earlier.
    rig.now += 36;
    rig.frame();
    EXPECT_FALSE(rig.site(1).moss);
    rig.now += 0.2;
    rig.frame();
    ASSERT_TRUE(rig.site(1).moss);
    // 2 × int(61 × (0.25 + 0.75 × 0.0402) × 0.5) = 16 pixels, 3 points each.
    EXPECT_EQ(rig.site(1).moss->bounds().width, 48);
}

TEST(EcoSites, InTheVillageAPlankShelfIsAnIslandWithDecorAndASwingNever)
{
    SiteRig rig;
    auto c = rig.worker(1, 1.0);
    rig.frame();
    ASSERT_TRUE(rig.site(1).biome);
    EXPECT_EQ(rig.site(1).shelf->bounds().height, (18 + 8) * 3);  // the island body of 61 pixels
    ASSERT_TRUE(rig.site(1).decor);
    EXPECT_EQ(rig.site(1).decor->bounds().height, 72);

    SiteRig swing;
    auto d = swing.worker(2, 1.0);
    d->job->shelfStyle = ShelfStyle::swing;
    swing.frame();
    EXPECT_FALSE(swing.site(2).biome);
    EXPECT_FALSE(swing.site(2).decor);
    EXPECT_TRUE(swing.site(2).extra);  // the rig of ropes and balloons
}

TEST(EcoSites, HobbyMossComesAfterNinePointSixSeconds)
{
    SiteRig rig;
    rig.worker(1, 1.0);
    rig.frame();
    rig.now += 9.6;
    rig.frame();
    EXPECT_FALSE(rig.site(1).moss);
    rig.now += 0.1;
    rig.frame();
    EXPECT_TRUE(rig.site(1).moss);
}

// A site's moss and island dressing are painted anew whenever anything their
// painters read changes, and only then: the moss's length, its growth in
// fifths and the night.
TEST(EcoSites, MossAndDecorArePaintedAnewWhenWhatTheirPaintersReadChanges)
{
    struct Case {
        const char* name;
        EcoFX::LayerRef EcoFX::PropState::*layer;
        std::function<void(SiteRig&, Job&)> change;
        bool repaints;
    };
    using S = EcoFX::PropState;
    const std::vector<Case> cases{
        {"moss seconds older", &S::moss, [](SiteRig& r, Job&) { r.now += 2; }, false},
        {"moss a pixel longer", &S::moss, [](SiteRig& r, Job&) { r.now += 40; }, true},
        {"moss at night", &S::moss, [](SiteRig& r, Job&) { r.world.isNight = true; }, true},
        {"decor at night", &S::decor, [](SiteRig& r, Job&) { r.world.isNight = true; }, true},
        {"decor seconds later", &S::decor, [](SiteRig& r, Job&) { r.now += 2; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteRig rig;
        auto w = rig.worker(1, 1.0);
        rig.frame();
        rig.now += 9.7;  // the hobby's moss just grown
        rig.frame();
        const auto layer = rig.site(1).*c.layer;
        ASSERT_TRUE(layer);
        const auto before = layer->contents();
        c.change(rig, *w->job);
        rig.frame();
        const auto after = rig.site(1).*c.layer;
        ASSERT_TRUE(after);
        EXPECT_EQ(after->contents() != before, c.repaints);
    }
}

// A shelf is painted anew whenever anything its painter reads changes: the
// style a new job brings, a carpet's too.
TEST(EcoSites, AShelfIsPaintedAnewWhenWhatItsPainterReadsChanges)
{
    struct Case {
        const char* name;
        ShelfStyle from;
        ShelfStyle to;
        bool repaints;
    };
    const std::vector<Case> cases{
        {"a plank shelf turned stone", ShelfStyle::plank, ShelfStyle::stone, true},
        {"a carpet turned plank", ShelfStyle::carpet, ShelfStyle::plank, true},
        {"a plank shelf kept", ShelfStyle::plank, ShelfStyle::plank, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteRig rig;
        rig.world.villageOn = false;  // plain shelves, no islands
        auto w = rig.worker(1, 1.0);
        w->job->shelfStyle = c.from;
        rig.frame();
        const auto before = rig.site(1).shelf->contents();
        w->job->shelfStyle = c.to;
        rig.now += 0.01;
        rig.frame();
        const auto& s = rig.site(1);
        EXPECT_EQ(s.shelf->contents() != before, c.repaints);
        const auto style = c.to == ShelfStyle::stone ? Biome::ShelfStyle::stone : Biome::ShelfStyle::plank;
        EXPECT_EQ(*s.shelf->contents(), *PropArt::shelf(style, s.shelfPx));
    }
}

TEST(EcoSites, TheLanternHangsFromSevenInTheEveningAndGoesAtSix)
{
    SiteRig rig;
    auto c = rig.worker(1, 1.0);
    rig.hour = 18;
    rig.frame();
    EXPECT_FALSE(rig.site(1).lantern);
    rig.hour = 19;
    rig.frame();
    const auto lantern = rig.site(1).lantern;
    ASSERT_TRUE(lantern);
    const Surface S = rig.shelfOf(*c);
    EXPECT_EQ(lantern->position(), (stage::Point{std::round(S.maxX - 12), std::round(S.y - 9)}));
    EXPECT_EQ(lantern->bounds().height, 24);
    rig.hour = 6;
    rig.frame();
    EXPECT_FALSE(rig.site(1).lantern);
    EXPECT_FALSE(lantern->superlayer());  // at once, no fade
}

TEST(EcoSites, ATravellingWorkerHasAShelfButNoBox)
{
    SiteRig rig;
    auto c = rig.worker(1, 1.0);
    c->job->phase = Job::Phase::travel;
    rig.frame();
    EXPECT_TRUE(rig.site(1).shelf);
    EXPECT_FALSE(rig.site(1).item->superlayer());
}

TEST(EcoSites, WithoutAShelfOnlyTheBoxStandsAndLingersAMinute)
{
    SiteRig rig;
    auto c = rig.worker(1, std::nullopt);
    c->job->garden.plants[0] = grown(PlantKind::tulip);
    rig.frame();
    EXPECT_FALSE(rig.site(1).shelf);
    EXPECT_TRUE(inRoot(rig, rig.site(1).item));
    EXPECT_EQ(rig.site(1).harvest.size(), 1u);

    c->job.reset();
    rig.frame();
    ASSERT_TRUE(rig.eco().props().count(1));
    EXPECT_EQ(rig.site(1).lingerUntil, rig.now + 60);
    const stage::Rect f = rig.site(1).item->frame();
    EXPECT_FALSE(rig.eco().propOwner({f.x + f.width / 2, f.y + 5}));  // a lingering box takes no clicks
    rig.now += 59;
    rig.frame();
    EXPECT_TRUE(rig.eco().props().count(1));
    EXPECT_EQ(rig.gardenChanges, 0);
    rig.now += 1;
    rig.frame();
    EXPECT_FALSE(rig.eco().props().count(1));
    EXPECT_EQ(rig.gardenChanges, 1);  // the harvest went with it
}

// A site stands on its window (a box on its top) or beside it (a shelf):
// when the window goes (to another desktop, say), or a window put in front
// covers where the site stands (one maximised over it), so does the site, at
// once, and it comes back with the window, its blooms not counted twice.
TEST(EcoSites, ASiteGoesWithItsWindowAndComesBackWithIt)
{
    struct Case {
        const char* what;
        std::optional<double> shelfSide;
        bool covered;  // a window in front instead of none
    };
    const WindowInfo maximised{ecoWindowID + 1, Rect{0, 0, 1920, 1080}, {}, {}, false};
    for (const Case& k : {Case{"a box on the window's top, the window gone", std::nullopt, false},
                          Case{"a shelf beside it, the window gone", 1.0, false},
                          Case{"a box on the window's top, a window over it", std::nullopt, true},
                          Case{"a shelf beside it, a window over it", 1.0, true}}) {
        SCOPED_TRACE(k.what);
        SiteRig rig;
        auto c = rig.worker(1, k.shelfSide);
        if (!k.shelfSide) {
            c->pos = {400, 600};
            c->groundOwner = ecoWindowID;
            c->job->spot = Vec2{450, 600};
            c->job->spotWindow = Job::SpotWindow{ecoWindowID, 250};
        }
        c->job->garden.bloomed = {grown(PlantKind::tulip)};
        c->job->garden.plants[0] = grown(PlantKind::tulip);
        rig.frame();
        ASSERT_TRUE(inRoot(rig, rig.site(1).item));
        EXPECT_EQ(rig.recordedKinds.size(), 1u);

        const WindowInfo window{ecoWindowID, Rect{200, 100, 400, 500}, {}, {}, false};
        rig.world.setEnvironment({screen0}, k.covered ? std::vector<WindowInfo>{maximised, window}
                                                      : std::vector<WindowInfo>{},
                                 {});
        rig.frame();
        EXPECT_FALSE(rig.site(1).item->superlayer()) << "the box stayed where the window was";
        EXPECT_FALSE(rig.site(1).shelf) << "the shelf stayed where the window was";
        rig.frame();
        EXPECT_FALSE(rig.site(1).item->superlayer());

        rig.world.setEnvironment({screen0}, {window}, {});
        rig.frame();
        EXPECT_TRUE(inRoot(rig, rig.site(1).item)) << "the box did not come back with its window";
        EXPECT_EQ(rig.site(1).shelf != nullptr, k.shelfSide.has_value());
        EXPECT_EQ(rig.recordedKinds.size(), 1u) << "a bloom was counted again";
    }
}

// A box left beside a window after its job lingers only while the window
// is there.
TEST(EcoSites, ABoxLeftAfterItsJobGoesWithItsWindow)
{
    for (const bool windowFirst : {true, false}) {
        SCOPED_TRACE(windowFirst ? "the window went while the job ran" : "the window went as the box lingered");
        SiteRig rig;
        auto c = rig.worker(1, std::nullopt);
        c->pos = {400, 600};
        c->groundOwner = ecoWindowID;
        c->job->spot = Vec2{450, 600};
        c->job->spotWindow = Job::SpotWindow{ecoWindowID, 250};
        rig.frame();
        ASSERT_TRUE(inRoot(rig, rig.site(1).item));
        const auto box = rig.site(1).item;
        if (windowFirst) {
            rig.world.setEnvironment({screen0}, {}, {});
            rig.frame();
            c->job.reset();
            rig.frame();
        } else {
            c->job.reset();
            rig.frame();
            ASSERT_TRUE(rig.eco().props().count(1));
            rig.now += 5;
            rig.world.setEnvironment({screen0}, {}, {});
            rig.frame();
        }
        EXPECT_FALSE(rig.eco().props().count(1)) << "the box lingers without its window";
        EXPECT_FALSE(box->superlayer()) << "the box is still shown";
    }
}

TEST(EcoSites, AJobThatEndsOnAShelfTakesTheWholeSiteAtOnce)
{
    SiteRig rig;
    auto c = rig.worker(1, 1.0);
    rig.hour = 22;
    rig.frame();
    rig.frame();
    const auto shelf = rig.site(1).shelf;
    const auto box = rig.site(1).item;
    ASSERT_TRUE(rig.site(1).wasOnShelf);
    c->job.reset();
    rig.frame();
    EXPECT_FALSE(rig.eco().props().count(1));
    EXPECT_TRUE(shelf->animation("fade"));
    EXPECT_TRUE(box->animation("fade"));
    EXPECT_DOUBLE_EQ(box->animation("fade")->duration, 0.8);
}

TEST(EcoSites, ANewJobWhileTheBoxLingersRecordsAndCelebratesAfresh)
{
    SiteRig rig;
    auto c = rig.worker(1, std::nullopt, Job::Kind::hobby, 11);
    c->job->garden.bloomed = {grown(PlantKind::tulip)};
    c->job->garden.plants[0] = grown(PlantKind::sunflower);
    c->job->phase = Job::Phase::finished;
    rig.frame();
    EXPECT_EQ(rig.recordedKinds, (std::vector<PlantKind>{PlantKind::tulip}));
    EXPECT_TRUE(rig.site(1).celebrated);

    c->job.reset();
    rig.frame();
    ASSERT_TRUE(rig.site(1).lingerUntil);

    c->job = Job(Craft::garden, Job::Kind::hobby, ecoWindowID, 12, 0);
    c->job->spot = Vec2{150, 0};
    c->job->phase = Job::Phase::finished;
    c->job->garden.bloomed = {grown(PlantKind::daisy)};
    c->job->garden.plants[1] = grown(PlantKind::sunflower);
    rig.frame();
    EXPECT_EQ(rig.recordedKinds, (std::vector<PlantKind>{PlantKind::tulip, PlantKind::daisy}));
    EXPECT_EQ(rig.overlay->bubbleText(1), std::optional<std::string>("For you! A sunflower "));
}

TEST(EcoSites, BloomsAreAnnouncedOnceEachAndTellTheMenu)
{
    SiteRig rig;
    auto c = rig.worker(1, std::nullopt);
    c->job->garden.bloomed = {grown(PlantKind::tulip)};
    rig.frame();
    EXPECT_EQ(rig.overlay->bubbleText(1), std::optional<std::string>("New seed: Tulip! (common, 1/19)"));
    c->job->garden.bloomed.push_back(grown(PlantKind::tulip, true));
    rig.frame();
    EXPECT_EQ(rig.overlay->bubbleText(1), std::optional<std::string>("Ooh, a golden tulip!"));
    rig.frame();
    EXPECT_EQ(rig.recordedKinds.size(), 2u);
    EXPECT_EQ(rig.gardenChanges, 2);
}

TEST(EcoSites, GlowFollowsTheBestPlantInTheHarvest)
{
    SiteRig rig;
    auto c = rig.worker(1, std::nullopt);
    c->job->garden.plants[0] = grown(PlantKind::daisy, true);
    c->job->garden.plants[2] = grown(PlantKind::moonflower);
    rig.frame();
    EXPECT_EQ(rig.site(1).glow, "moon");
    c->job->garden.plants[2].reset();
    rig.frame();
    EXPECT_EQ(rig.site(1).glow, "gold");
    EXPECT_DOUBLE_EQ(rig.site(1).item->model().shadowOpacity, 0.9);
}

TEST(EcoSites, OnlyAFinishedBuildOfFourBlocksInTheVillageBecomesAHouse)
{
    const struct {
        std::int64_t blocks;
        bool village;
        std::size_t added;
    } table[] = {{3, true, 0}, {4, true, 1}, {4, false, 0}};
    for (const auto& row : table) {
        SiteRig rig;
        rig.world.villageOn = row.village;
        auto c = rig.worker(1, std::nullopt);
        rig.frame();
        auto& s = rig.eco().props().at(1);
        s.build = stage::Layer::make();
        s.lastBiome = Biome::desert;
        s.lastBlocks = row.blocks;
        s.project = "shop";
        const std::size_t before = rig.world.grove->village.size();
        c->job.reset();
        rig.frame();
        ASSERT_EQ(rig.world.grove->village.size(), before + row.added) << row.blocks << row.village;
        if (row.added) {
            const House& h = rig.world.grove->village.back();
            EXPECT_EQ(h.biome, "desert");
            EXPECT_EQ(h.day, std::optional<std::string>("Nov 15, 2023"));
            EXPECT_EQ(h.project, std::optional<std::string>("shop"));
            EXPECT_EQ(h.roofY, std::optional<double>(96));
            EXPECT_EQ(h.roofHalfW, std::optional<double>(24));
        }
    }
}

TEST(EcoSites, WithoutScreensNothingIsDrawnAndNothingBreaks)
{
    SiteRig rig;
    rig.worker(1, 1.0);
    rig.windows->screens.clear();
    rig.overlay->rebuildScreens();
    rig.eco().updateProps();
    EXPECT_TRUE(rig.eco().props().empty());
    EXPECT_FALSE(rig.eco().propOwner({300, 300}));
}

TEST(EcoSites, KeepBelowMenuBarWinsOnTheLeft)
{
    SiteRig rig;
    auto layer = stage::Layer::make();
    layer->setBounds({0, 0, 1200, 20});
    layer->setAnchorPoint({0.5, 0});
    layer->setPosition({500, 790});
    rig.eco().keepBelowMenuBar(layer, 0);
    // Left edge at -100 moves right by 104; the top at 810 comes to 800 - 30 - 4.
    EXPECT_EQ(layer->position(), (stage::Point{604, 746}));
}

TEST(EcoClicks, TheBoxTakesClicksOverItsTallestPlant)
{
    SiteRig rig;
    auto c = rig.worker(1, std::nullopt);
    Plant tall = grown(PlantKind::sunflower);
    c->job->garden.plants[1] = tall;
    rig.frame();
    const auto& s = rig.site(1);
    const stage::Rect f = s.item->frame();
    const double reach = (s.contentRows + 6) * 3 + 4;
    EXPECT_EQ(rig.eco().propOwner({f.x + f.width / 2, f.y + reach - 0.5}), std::optional<std::int64_t>(1));
    EXPECT_FALSE(rig.eco().propOwner({f.x + f.width / 2, f.y + reach + 1}));
    EXPECT_FALSE(rig.eco().platformOwner({f.x + f.width / 2, f.y + 5}));
    EXPECT_FALSE(rig.eco().hitShapes().empty());
}

TEST(EcoClicks, PokesReactByShelfStyle)
{
    SiteRig rig;
    auto c = rig.worker(1, 1.0);
    c->job->shelfStyle = ShelfStyle::swing;
    rig.frame();
    const stage::Rect f = rig.site(1).shelf->frame();
    const Vec2 middle{f.x + f.width / 2, f.y + f.height / 2};
    ASSERT_EQ(rig.eco().platformOwner(middle), std::optional<std::int64_t>(1));
    rig.eco().pokePlatform(1);
    EXPECT_DOUBLE_EQ(rig.site(1).swingBoostUntil, rig.now + 2.5);
    EXPECT_EQ(c->job->platformPokes, 1);
    EXPECT_FALSE(rig.site(1).shelf->animation("wobble"));

    c->job->shelfStyle = ShelfStyle::snail;
    c->job->snail = Job::SnailShelf{0, 500};
    rig.frame();
    rig.eco().pokePlatform(1);
    EXPECT_DOUBLE_EQ(rig.site(1).snailTuckedUntil, rig.now + 3);

    c->job->shelfStyle = ShelfStyle::leaf;
    rig.frame();
    rig.eco().pokePlatform(1);
    ASSERT_TRUE(rig.site(1).shelf->animation("wobble"));
    EXPECT_TRUE(rig.site(1).shelf->animation("wobble")->additive);

    // A creature without a job is not poked.
    c->job.reset();
    rig.eco().pokePlatform(1);
    rig.eco().tend(1);
}

TEST(EcoRides, ALeafRideSwaysOverTheRiderAndDriftsAway)
{
    SiteRig rig;
    auto c = rig.standing(3, {400, 200});
    c->activity = Activity::float_;
    c->ride = Ride::umbrella;
    rig.frame();
    ASSERT_TRUE(rig.eco().balloons().count(3));
    const auto layer = rig.eco().balloons().at(3).layer;
    EXPECT_EQ(layer->name(), "leaf");
    EXPECT_TRUE(inRoot(rig, layer));
    EXPECT_TRUE(layer->animation("pop"));
    rig.now += 0.1;
    rig.frame();
    EXPECT_EQ(rig.eco().balloons().at(3).layer, layer) << "the same ride keeps its layer";
    c->ride = Ride::seed;
    rig.frame();
    EXPECT_EQ(rig.eco().balloons().at(3).layer->name(), "dandelion");
    EXPECT_FALSE(layer->superlayer());  // swapped at once
    c->activity = Activity::idle;
    rig.frame();
    EXPECT_TRUE(rig.eco().balloons().empty());
}

TEST(EcoRides, ARideWhoseCreatureLeftMidRideDriftsAwayToo)
{
    // Sent home or linked away while floating: the creature is simply gone
    // from the world, and its ride must not stay on screen.
    SiteRig rig;
    auto c = rig.standing(3, {400, 200});
    c->activity = Activity::float_;
    c->ride = Ride::leaf;
    rig.standing(4, {700, 0});
    rig.frame();
    ASSERT_TRUE(rig.eco().balloons().count(3));
    const auto layer = rig.eco().balloons().at(3).layer;
    std::erase_if(rig.world.creatures, [](const auto& k) { return k->id == 3; });
    c.reset();
    rig.frame();
    EXPECT_TRUE(rig.eco().balloons().empty());
    EXPECT_FALSE(rig.eco().showsBalloons());
    // It leaves as a ride that ends does: up and away, then off the panel.
    ASSERT_TRUE(layer->superlayer());
    EXPECT_NEAR(layer->presentation(rig.now + 1.2 - 1e-6).position.y, layer->position().y + 60, 1e-3);
    rig.now += 1.3;
    rig.frame();
    EXPECT_FALSE(layer->superlayer());
}

TEST(EcoShelfExtras, ABranchShelfGrowsATreeFromTheFloorBelow)
{
    SiteRig rig;
    auto c = rig.worker(1, 1.0);
    c->job->shelfStyle = ShelfStyle::branch;
    rig.frame();
    const Surface S = rig.shelfOf(*c);
    const int shelfPx = static_cast<int>(std::round(S.y / 3));  // the floor is at y = 0
    const int heightPx = std::max(shelfPx + 14, 30);
    const auto tree = rig.site(1).extra;
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree->contents(), *PropArt::tree(heightPx, shelfPx, c->job->seed, 6, false));
    EXPECT_EQ(tree->bounds().width, 132 * 3);
    EXPECT_EQ(tree->position(), (stage::Point{std::round(S.maxX - 30), 0}));
    EXPECT_DOUBLE_EQ(tree->anchorPoint().x, 50.0 / 132);
    EXPECT_FALSE(rig.site(1).extra2);
    // The same picture keeps the same layer.
    rig.frame();
    EXPECT_EQ(rig.site(1).extra, tree);
}

// A shelf's tree or balloon envelope is painted anew when anything its
// painter reads changes: a new job on the same site brings its own seed, and
// with it its own tree and envelope.
TEST(EcoShelfExtras, AnExtraIsPaintedAnewWhenWhatItsPainterReadsChanges)
{
    struct Case {
        const char* name;
        ShelfStyle style;
        std::function<void(Job&)> change;
        bool repaints;
    };
    const std::vector<Case> cases{
        {"a tree for a new job", ShelfStyle::branch, [](Job& j) { j.seed += 1; }, true},
        {"a tree, nothing changed", ShelfStyle::branch, [](Job&) {}, false},
        {"an envelope for a new job", ShelfStyle::basket, [](Job& j) { j.seed += 1; }, true},
        {"an envelope, nothing changed", ShelfStyle::basket, [](Job&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteRig rig;
        auto w = rig.worker(1, 1.0);
        w->job->shelfStyle = c.style;
        rig.now = 100;  // the burner out
        rig.frame();
        const auto before = rig.site(1).extra->contents();
        c.change(*w->job);
        rig.frame();
        EXPECT_EQ(rig.site(1).extra->contents() != before, c.repaints);
    }
}

TEST(EcoShelfExtras, TheBasketBurnerFlaresAndBurnsWhilePoked)
{
    SiteRig rig;
    auto c = rig.worker(1, 1.0);
    c->job->shelfStyle = ShelfStyle::basket;
    rig.now = 100;  // 500 mod 23 = 17: no flame
    rig.frame();
    const std::uint64_t seed = c->job->seed;
    EXPECT_EQ(*rig.site(1).extra->contents(), *PropArt::balloonEnvelope(seed, 0, 34));
    rig.now = 101.2;  // 506 mod 23 = 0: the flare, frame 809 mod 2 + 1
    rig.frame();
    EXPECT_EQ(*rig.site(1).extra->contents(), *PropArt::balloonEnvelope(seed, 2, 34));
    rig.now = 102;  // 510 mod 23 = 4: out again, unless poked
    rig.frame();
    EXPECT_EQ(*rig.site(1).extra->contents(), *PropArt::balloonEnvelope(seed, 0, 34));
    rig.eco().pokePlatform(1);
    rig.frame();
    EXPECT_EQ(*rig.site(1).extra->contents(), *PropArt::balloonEnvelope(seed, 1, 34));  // 816 mod 2 + 1
    EXPECT_EQ(rig.site(1).extra->bounds().height, (40 + 34) * 3);
}

TEST(EcoShelfExtras, APlainShelfDropsAnExtraLeftFromAnotherStyle)
{
    SiteRig rig;
    auto c = rig.worker(1, 1.0);
    c->job->shelfStyle = ShelfStyle::swing;
    rig.frame();
    const auto rig0 = rig.site(1).extra;
    ASSERT_TRUE(rig0);
    c->job->shelfStyle = ShelfStyle::carpet;
    rig.frame();
    EXPECT_FALSE(rig.site(1).extra);
    EXPECT_FALSE(rig0->superlayer());
}

TEST(EcoSites, FirefliesOverANightGardenDriftAtTheSlowRate)
{
    // One after another all night: at the display's or the effects' rate a
    // sleeping troupe's quiet scene would repaint thirty times a second.
    SiteRig rig;
    auto c = rig.worker(1, std::nullopt);
    c->job->garden.plants[0] = grown(PlantKind::daisy);
    rig.hour = 22;
    std::vector<std::shared_ptr<stage::Layer>> fireflies;
    for (int k = 0; k < 40 && fireflies.empty(); ++k) {
        rig.now += 0.5;
        rig.frame();
        for (const auto& l : rig.overlay->screenRefs()[0].root->sublayers())
            if (l->contents() == PropArt::firefly())
                fireflies.push_back(l);
    }
    ASSERT_FALSE(fireflies.empty());
    for (const auto& f : fireflies) {
        ASSERT_TRUE(f->animation("fx"));
        EXPECT_DOUBLE_EQ(f->animation("fx")->frameRate, stage::slowFrameRate);
    }
}
