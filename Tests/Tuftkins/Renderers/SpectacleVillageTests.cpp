// The grove village pass of the spectacle renderer: the footpath, houses on
// their island strips aging into overgrowth, pennants, chimney smoke and
// sleep marks, the merchant's amenities and the gem mine, and the caption of
// a clicked house; with the village switch on, as the tests set it.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "AdventureArt.h"
#include "BuildArt.h"
#include "Effects.h"
#include "Grove/Grove.h"
#include "IslandArt.h"
#include "OwnerArt.h"
#include "VillageArt.h"

#include "QtCompositor.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <string>
#include <vector>

namespace {

using LayerRef = std::shared_ptr<stage::Layer>;

SpectacleFX& villageFX(OverlayRig& rig)
{
    auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    if (!fx)
        throw std::runtime_error("the stage made no spectacle renderer");
    return *fx;
}

House villageHouse(std::string biome, double x, double w = 105, double h = 135)
{
    House house;
    house.biome = std::move(biome);
    house.x = x;
    house.w = w;
    house.h = h;
    house.blocks = 30;
    return house;
}

// A rig with the village switch on and the wall clock at a fixed day.
struct VillageRig : OverlayRig {
    explicit VillageRig(std::function<double()> jitter = {}) : OverlayRig({screen0}, std::move(jitter))
    {
        world.villageOn = true;
        world.wallClock = 1'800'000'000;
        world.month = 7;
    }
};

std::size_t villageParticles(const OverlayRig& rig, const std::shared_ptr<const Image>& picture)
{
    std::size_t n = 0;
    for (const auto& l : rootLayersNamed(rig, "fx"))
        if (l->contents() == picture)
            ++n;
    return n;
}

}  // namespace

TEST(SpectacleVillage, WithTheVillageOffNothingOfItIsDrawnOrTakenAway)
{
    VillageRig rig;
    rig.world.grove->village = {villageHouse("meadow", 0.6), villageHouse("mine", 0.9, 120, 66)};
    rig.world.villageOn = false;
    rig.overlay->render();
    auto& fx = villageFX(rig);
    EXPECT_TRUE(fx.tables().houses.empty());
    EXPECT_FALSE(fx.tables().pathLayer);

    rig.world.villageOn = true;
    rig.overlay->render();
    ASSERT_EQ(fx.tables().houses.size(), 2u);
    const LayerRef house = fx.tables().houses.at(0).layer;
    rig.world.villageOn = false;
    rig.world.grove->village.clear();
    rig.overlay->render();
    EXPECT_EQ(fx.tables().houses.size(), 2u) << "earlier layers stay as they were";
    EXPECT_EQ(house->superlayer(), rig.overlay->screenRefs()[0].root);
    rig.world.grove->village = {villageHouse("meadow", 0.6)};
    fx.describeHouse(0);
    EXPECT_TRUE(rootLayersNamed(rig, "fx.floatText").empty()) << "no caption for an undrawn house";
}

TEST(SpectacleVillage, TheFootpathSpansTheVillageInWholeSixPixelSteps)
{
    VillageRig rig;
    auto& fx = villageFX(rig);
    rig.world.grove->village = {villageHouse("meadow", 0.6)};
    rig.overlay->render();
    EXPECT_FALSE(fx.tables().pathLayer) << "one house: no path";
    rig.world.grove->village.push_back(villageHouse("mine", 0.64, 120, 66));
    rig.overlay->render();
    EXPECT_FALSE(fx.tables().pathLayer) << "40 pt apart: no path";
    rig.world.grove->village.push_back(villageHouse("item:well", 0.9, 66, 72));
    rig.overlay->render();
    ASSERT_TRUE(fx.tables().pathLayer);
    const double span = 0.3 * 1000;  // the rig's screen is 1000 pt wide
    const int px = static_cast<int>((span + 80) / 3 / 6) * 6;
    EXPECT_EQ(px % 6, 0);
    const LayerRef path = fx.tables().pathLayer->layer;
    EXPECT_EQ(*path->contents(), *VillageArt::path(px));
    EXPECT_EQ(path->bounds().width, px * 3.0);
    EXPECT_EQ(path->position(), (stage::Point{std::round(600 - 40.0), 0}));
    EXPECT_EQ(path->zPosition(), -5.5);
    rig.world.grove->village.resize(1);
    rig.overlay->render();
    EXPECT_FALSE(fx.tables().pathLayer);
    EXPECT_EQ(path->superlayer(), nullptr);
}

TEST(SpectacleVillage, AHouseShowsItsStageByAgeAndIsDrawnCompleteWhateverItsBlocks)
{
    struct Row {
        std::optional<double> hoursAgo;
        int stage;
    };
    for (const Row& row : std::vector<Row>{{std::nullopt, 0}, {5.98, 0}, {6, 1}, {23.9, 1}, {24, 2}, {71, 2},
                                           {72, 3}, {167.9, 3}, {168, 4}, {2000, 4}}) {
        House h = villageHouse("meadow", 0.6);
        if (row.hoursAgo)
            h.builtAt = 1'800'000'000 - *row.hoursAgo * 3600;
        EXPECT_EQ(SpectacleFX::houseStage(h, 1'800'000'000), row.stage) << (row.hoursAgo ? *row.hoursAgo : -1);
    }

    VillageRig rig;
    House h = villageHouse("snow", 0.7, 105, 90);
    h.blocks = 0;
    h.builtAt = rig.world.wallClock - 30 * 3600;
    rig.world.grove->village = {h};
    rig.overlay->render();
    const auto& entry = villageFX(rig).tables().houses.at(0);
    const auto cells = BuildArt::cells(Biome::snow).size();
    EXPECT_EQ(*entry.layer->contents(),
              *BuildArt::image(Biome::snow, static_cast<int>(cells), false, 2, 0 * 31 + 7, 7));
    EXPECT_EQ(entry.layer->position(), (stage::Point{700, 0}));
    EXPECT_EQ(entry.layer->anchorPoint(), (stage::Point{0.5, 0}));
    EXPECT_NE(entry.layer->animation("pop"), nullptr);
    // The island strip: a 6-point band of the island's top two rows, behind the foot.
    EXPECT_EQ(entry.ground->bounds().height, 6);
    EXPECT_EQ(entry.ground->position(), (stage::Point{700, 6}));
    EXPECT_LT(entry.ground->zPosition(), entry.layer->zPosition());
    EXPECT_DOUBLE_EQ(entry.ground->model().contentsRect.height, 2.0 / entry.ground->contents()->height());

    const auto painted = entry.layer->contents();
    rig.now += 1;
    rig.overlay->render();
    EXPECT_EQ(entry.layer->contents(), painted) << "nothing the painter reads changed, no repaint";
    rig.world.isNight = true;
    rig.overlay->render();
    EXPECT_NE(entry.layer->contents(), painted) << "dusk lights the windows";
}

TEST(SpectacleVillage, AnOwnedHouseFliesItsOwnersPennant)
{
    VillageRig rig;
    House h = villageHouse("meadow", 0.6);
    h.owner = "testkin";
    rig.world.grove->village = {h};
    rig.overlay->render();
    auto& fx = villageFX(rig);
    ASSERT_TRUE(fx.tables().pennants.contains(0));
    const LayerRef pennant = fx.tables().pennants.at(0).layer;
    EXPECT_EQ(*pennant->contents(), *OwnerArt::pennant(OwnerArt::color("testkin")));
    EXPECT_NE(pennant->animation("pop"), nullptr);
    const LayerRef house = fx.tables().houses.at(0).layer;
    const double w = house->bounds().width;
    EXPECT_EQ(pennant->position(), (stage::Point{600 - w / 2 + w * 0.25, house->bounds().height - 3}));
    rig.world.grove->village[0].owner.reset();
    rig.overlay->render();
    EXPECT_FALSE(fx.tables().pennants.contains(0));
    EXPECT_EQ(pennant->superlayer(), nullptr);
}

TEST(SpectacleVillage, SmokeRisesFromAnOccupiedHouseAtMostEveryOnePointFourSeconds)
{
    VillageRig rig;
    rig.world.grove->village = {villageHouse("meadow", 0.6)};
    auto a = rig.standing(1, {300, 0});
    auto b = rig.standing(2, {320, 0});
    rig.now = 101.5;  // 101 whole seconds: no zzz
    rig.overlay->render();
    EXPECT_EQ(villageParticles(rig, Effects::smoke()), 0u) << "nobody home";
    a->homeHouse = 0;
    b->homeHouse = 0;
    rig.overlay->render();
    EXPECT_EQ(villageParticles(rig, Effects::smoke()), 1u);
    EXPECT_EQ(villageParticles(rig, Effects::zzz()), 0u);
    rig.now += 1.3;
    rig.overlay->render();
    EXPECT_EQ(villageParticles(rig, Effects::smoke()), 1u) << "two at home still puff once per 1.4 s";
    rig.now = 105.0;  // past the next puff, and 105 is divisible by 3
    rig.overlay->render();
    EXPECT_GE(villageParticles(rig, Effects::smoke()), 1u);
    EXPECT_EQ(villageParticles(rig, Effects::zzz()), 1u);
}

TEST(SpectacleVillage, ItemsGlowAtNightTheWindmillTurnsAndTheSpringSteams)
{
    VillageRig rig([] { return 0.5; });
    rig.world.grove->village = {villageHouse("item:lamps", 0.4, 150, 60), villageHouse("item:windmill", 0.6, 78, 150),
                                villageHouse("item:spring", 0.8, 120, 36), villageHouse("item:nonsense", 0.9)};
    rig.now = 100;  // 250 tenths of 0.4 s: sail frame 0
    rig.overlay->render();
    auto& fx = villageFX(rig);
    const auto& houses = fx.tables().houses;
    EXPECT_FALSE(houses.contains(3)) << "an unknown item draws nothing";
    const LayerRef lamps = houses.at(0).layer;
    EXPECT_EQ(*lamps->contents(), *VillageArt::item(VillageArt::Item::lamps, false, 0));
    EXPECT_EQ(lamps->model().shadowOpacity, 0);
    EXPECT_EQ(*houses.at(1).layer->contents(), *VillageArt::item(VillageArt::Item::windmill, false, 0));
    EXPECT_EQ(villageParticles(rig, Effects::steam()), 1u);
    EXPECT_DOUBLE_EQ(fx.tables().nextHouseSmoke.at(2), rig.now + 0.9);

    rig.now = 100.4;
    rig.world.isNight = true;
    rig.overlay->render();
    EXPECT_EQ(*houses.at(1).layer->contents(), *VillageArt::item(VillageArt::Item::windmill, true, 1));
    EXPECT_EQ(lamps->model().shadowOpacity, 0.8);
    EXPECT_EQ(lamps->model().shadowRadius, 8);
    EXPECT_EQ(houses.at(1).layer->model().shadowOpacity, 0) << "only the lamps and the arch glow";
    EXPECT_EQ(houses.at(0).ground->superlayer(), nullptr) << "items stand on no island";
}

TEST(SpectacleVillage, TheMineThrowsDustOnlyWhileSomeoneMinesInside)
{
    VillageRig rig([] { return 0.0; });
    rig.world.grove->village = {villageHouse("mine", 0.8, 120, 66)};
    auto miner = rig.standing(1, {300, 0});
    miner->homeHouse = 0;
    rig.overlay->render();
    const auto& entry = villageFX(rig).tables().houses.at(0);
    EXPECT_EQ(*entry.layer->contents(), *AdventureArt::mine(false));
    EXPECT_EQ(villageParticles(rig, Effects::dust()), 0u) << "resting, not mining";
    miner->mining = true;
    rig.overlay->render();
    EXPECT_EQ(villageParticles(rig, Effects::dust()), 1u);
    rig.now += 0.4;
    rig.overlay->render();
    EXPECT_EQ(villageParticles(rig, Effects::dust()), 1u) << "at most every half second";
}

TEST(SpectacleVillage, ACaptionTellsWhoseHomeWhatProjectAndWhoSleepsInside)
{
    VillageRig rig;
    House owned = villageHouse("meadow", 0.6);
    owned.owner = "testkin";
    owned.project = "tuftkins";
    owned.day = "Dec 3, 2026";
    owned.blocks = 42;
    House stray = villageHouse("snow", 0.85);
    stray.owner = "nobody-loaded";
    stray.blocks = 7;
    House plain = villageHouse("desert", 0.4);
    plain.blocks = 12;
    rig.world.grove->village = {owned, stray, plain};
    rig.standing(1, {100, 0})->homeHouse = 0;
    rig.overlay->render();
    auto& fx = villageFX(rig);
    for (const std::int64_t i : {0, 1, 2, 3, -1})
        fx.describeHouse(i);
    std::vector<std::string> captions;
    for (const auto& l : rootLayersNamed(rig, "fx.floatText"))
        captions.push_back(l->text().string);
    ASSERT_EQ(captions.size(), 3u);
    const std::string name = rig.species.at("testkin").info.name;
    EXPECT_EQ(captions[0], name + "'s home \u00B7 Built while Claude worked on tuftkins \u00B7 42 edits \u00B7 Dec 3, "
                                  "2026 \u00B7 someone's asleep inside");
    EXPECT_EQ(captions[1], "A Tuftkin's home \u00B7 Built while Claude worked on a project \u00B7 7 edits");
    EXPECT_EQ(captions[2], "Built while Claude worked on a project \u00B7 12 edits");
    EXPECT_NE(fx.tables().houses.at(0).layer->animation("boing"), nullptr);
}

TEST(SpectacleVillage, OffscreenTheVillageShowsItsHousesMineAndCaptions)
{
    // Painting text needs a GUI application; this test makes its own on the
    // offscreen platform and ends it again.
    std::unique_ptr<QGuiApplication> app;
    int argc = 1;
    char name[] = "village-test";
    char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    VillageRig rig;
    House home = villageHouse("meadow", 0.5);
    home.owner = "testkin";
    home.project = "tuftkins";
    home.builtAt = rig.world.wallClock - 50 * 3600;
    rig.world.grove->village = {home, villageHouse("mine", 0.7, 120, 66), villageHouse("item:windmill", 0.85, 78, 150),
                                villageHouse("item:lamps", 0.3, 150, 60)};
    rig.overlay->render();
    villageFX(rig).describeHouse(0);
    rig.now += 1;  // the pop-ins are over and the caption has risen
    rig.overlay->stage().advance(rig.now);
    rig.overlay->render();

    const auto root = rig.overlay->screenRefs()[0].root;
    QImage canvas(static_cast<int>(screen0.w), static_cast<int>(screen0.h), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    stage::QtCompositor compositor;
    {
        QPainter painter(&canvas);
        compositor.render(painter, rig.overlay->stage(), root);
    }
    // Handy to look at: TUFTKINS_VILLAGE_PNG=/tmp/village.png.
    if (const char* path = std::getenv("TUFTKINS_VILLAGE_PNG")) {
        EXPECT_TRUE(canvas.save(path, "PNG")) << path;
    }
    const auto shows = [&](double x, double yUp) { return qAlpha(canvas.pixel(static_cast<int>(x), canvas.height() - 1 - static_cast<int>(yUp))) > 0; };
    EXPECT_TRUE(shows(500, 40)) << "the cottage";
    EXPECT_TRUE(shows(700, 10)) << "the mine";
    EXPECT_TRUE(shows(850, 20)) << "the windmill";
    EXPECT_TRUE(shows(298, 20)) << "the lamps' middle post";
    bool caption = false;
    for (int x = 400; x < 600 && !caption; ++x)
        for (double y = 135 + 24; y < 135 + 24 + 60 && !caption; ++y)
            caption = shows(x, y);
    EXPECT_TRUE(caption) << "the caption over the house";
}

// A slot shows only what it holds now: a house that becomes the mine or an
// item leaves no island or pennant behind, and back again it is painted
// whole; an island as wide as its house follows a new width.
TEST(SpectacleVillage, ASlotThatChangesWhatItHoldsShowsNothingOfWhatItHeldBefore)
{
    VillageRig rig;
    House owned = villageHouse("meadow", 0.6);
    owned.owner = "testkin";
    rig.world.grove->village = {owned};
    rig.overlay->render();
    auto& fx = villageFX(rig);
    const LayerRef island = fx.tables().houses.at(0).ground;
    const LayerRef pennant = fx.tables().pennants.at(0).layer;
    ASSERT_NE(island->superlayer(), nullptr);
    const auto narrowIsland = island->contents();

    rig.world.grove->village[0].w = 150;
    rig.overlay->render();
    EXPECT_EQ(*island->contents(), *IslandArt::body(Biome::meadow, 150 / 3 + 8, 1));
    EXPECT_NE(island->contents(), narrowIsland);

    struct Step {
        const char* biome;
        std::shared_ptr<const Image> picture;
        bool island;
    };
    const Step steps[] = {
        {"mine", AdventureArt::mine(false), false},
        {"item:well", VillageArt::item(VillageArt::Item::well, false, 0), false},
        {"meadow",
         BuildArt::image(Biome::meadow, static_cast<int>(std::max<std::size_t>(30, BuildArt::cells(Biome::meadow).size())),
                         false, 0, 7, 7),
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.biome);
        rig.world.grove->village[0].biome = step.biome;
        rig.world.grove->village[0].owner.reset();
        rig.overlay->render();
        const auto& entry = fx.tables().houses.at(0);
        EXPECT_EQ(*entry.layer->contents(), *step.picture);
        EXPECT_EQ(entry.ground->superlayer() != nullptr, step.island);
        EXPECT_EQ(island->superlayer(), nullptr) << "the first house's island is gone";
        EXPECT_EQ(pennant->superlayer(), nullptr);
        EXPECT_FALSE(fx.tables().pennants.contains(0));
    }
}
