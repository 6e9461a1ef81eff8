// The build site beside a coding-agent session: the house growing by the
// session's blocks, its chimney, need-you flag, weather, helpers and finish,
// with the village switch on as the tests set it.

#include "Overlay/OverlayRig.h"
#include "Renderers/Eco/EcoFX.h"

#include "BuildArt.h"
#include "Effects.h"
#include "Shell/FrameRules.h"
#include "WeatherArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t buildWindowID = 5;

struct BuildRig : OverlayRig {
    BuildRig()
    {
        world.setEnvironment({screen0}, {WindowInfo{buildWindowID, Rect{200, 100, 400, 500}, {}, {}, false}}, {});
        world.villageOn = true;
    }

    EcoFX& eco()
    {
        auto* fx = dynamic_cast<EcoFX*>(&overlay->ecoFX());
        if (!fx)
            throw std::runtime_error("the stage made no eco renderer");
        return *fx;
    }

    // A coding-agent worker on a shelf right of the test window, busy now.
    std::shared_ptr<Creature> worker(std::int64_t blocks)
    {
        auto c = standing(1, {700, 0});
        c->job = Job(Craft::garden, Job::Kind::claude, buildWindowID, 11, 0);
        c->job->shelfSide = 1.0;
        c->job->phase = Job::Phase::working;
        c->job->blocks = blocks;
        c->job->lastToolTime = world.clock;
        return c;
    }

    void frame() { overlay->render(); }
    const EcoFX::PropState& site() { return eco().props().at(1); }
    std::size_t particles(const std::shared_ptr<const Image>& picture) const
    {
        std::size_t n = 0;
        for (const auto& l : rootLayersNamed(*this, "fx"))
            if (l->contents() == picture)
                ++n;
        return n;
    }
};

}  // namespace

TEST(EcoBuild, NothingIsBuiltForAHobbyOrWithTheVillageOff)
{
    BuildRig rig;
    rig.world.villageOn = false;
    rig.worker(8);
    rig.frame();
    EXPECT_FALSE(rig.site().build);
    EXPECT_FALSE(rig.site().lastBiome) << "nothing is kept for a hand-off";

    BuildRig hobby;
    auto c = hobby.worker(8);
    c->job->kind = Job::Kind::hobby;
    hobby.frame();
    EXPECT_FALSE(hobby.site().build);
}

TEST(EcoBuild, TheHouseGrowsByTheSessionsBlocksFromTheBottomLayer)
{
    BuildRig rig;
    auto c = rig.worker(0);
    c->job->label = "tuftkins";
    rig.frame();
    EXPECT_FALSE(rig.site().build) << "no block yet, no house";
    ASSERT_TRUE(rig.site().lastBiome);
    const Biome biome = *rig.site().lastBiome;
    EXPECT_EQ(rig.site().project, "tuftkins");
    EXPECT_EQ(EcoFX::builtHeight(biome, 0), 0);

    c->job->blocks = 9;
    rig.frame();
    const auto& s = rig.site();
    ASSERT_TRUE(s.build);
    EXPECT_EQ(s.lastBlocks, 9);
    EXPECT_EQ(*s.build->contents(), *BuildArt::image(biome, 9, false));
    EXPECT_EQ(s.build->bounds().width, s.build->contents()->width() * 3.0);
    EXPECT_EQ(s.build->zPosition(), -0.2);
    EXPECT_EQ(s.build->anchorPoint(), (stage::Point{0.5, 0}));
    EXPECT_EQ(s.build->superlayer(), rig.overlay->screenRefs()[0].root);
    const auto& cells = BuildArt::cells(biome);
    int top = 0;
    for (int k = 0; k < 9; ++k)
        top = std::max(top, cells[static_cast<std::size_t>(k)].row);
    EXPECT_EQ(EcoFX::builtHeight(biome, 9), 15.0 * (top + 1));
    EXPECT_EQ(EcoFX::builtHeight(biome, 100000), 15.0 * (cells.back().row + 1));

    const auto painted = s.build->contents();
    rig.now += 0.5;
    rig.frame();
    EXPECT_EQ(rig.site().build->contents(), painted) << "the same blocks, no repaint";
}

// A new session at the same site starts with no block: it shows no house,
// not the one the last session built there, and builds its own from its first.
TEST(EcoBuild, ANewSessionAtTheSiteShowsNoHouseUntilItsFirstBlock)
{
    BuildRig rig;
    auto c = rig.worker(9);
    rig.frame();
    const auto built = rig.site().build;
    ASSERT_TRUE(built);
    const Biome biome = *rig.site().lastBiome;

    c->job = Job(Craft::garden, Job::Kind::claude, buildWindowID, 12, 0);
    c->job->shelfSide = 1.0;
    c->job->phase = Job::Phase::working;
    c->job->lastToolTime = rig.world.clock;
    rig.frame();
    EXPECT_FALSE(rig.site().build) << "the last session's house still stands";
    EXPECT_TRUE(built->animation("fade")) << "it fades away";

    c->job->blocks = 2;
    rig.frame();
    ASSERT_TRUE(rig.site().build);
    EXPECT_EQ(*rig.site().build->contents(), *BuildArt::image(*rig.site().lastBiome, 2, false));
    EXPECT_EQ(*rig.site().lastBiome, biome);
}

TEST(EcoBuild, ChimneySmokeWhileBusyAndAWavingFlagWhileTheSessionNeedsTheUser)
{
    BuildRig rig;
    auto c = rig.worker(12);
    rig.frame();
    EXPECT_EQ(rig.particles(Effects::smoke()), 1u);
    rig.now += 1;
    rig.frame();
    EXPECT_EQ(rig.particles(Effects::smoke()), 1u) << "one puff per 1.3 s";

    const double nextPuff = rig.site().nextChimney;
    c->job->needsYou = true;
    rig.now += 2;
    rig.frame();
    const auto flag = rig.site().flag;
    ASSERT_TRUE(flag);
    const auto* wave = flag->animation("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->autoreverses);
    EXPECT_EQ(rig.site().nextChimney, nextPuff) << "no smoke while the session waits";
    const auto frame = rig.site().build->frame();
    EXPECT_EQ(flag->position().x, frame.x + frame.width / 2);

    c->job->needsYou = false;
    rig.frame();
    EXPECT_FALSE(rig.site().flag);
    EXPECT_NE(flag->animation("fade"), nullptr);

    const double busyPuff = rig.site().nextChimney;
    c->job->lastToolTime = rig.world.clock - 30;
    rig.now += 2;
    rig.frame();
    EXPECT_EQ(rig.site().nextChimney, busyPuff) << "quiet for 25 s: no smoke";
}

TEST(EcoBuild, TheSessionsWeatherHangsOverTheHouseAndChangesWithIt)
{
    BuildRig rig;
    auto c = rig.worker(12);
    c->job->weather = SessionWeather::rain;
    rig.frame();
    const auto cloud = rig.site().weatherLayer;
    ASSERT_TRUE(cloud);
    EXPECT_EQ(*cloud->contents(), *WeatherArt::cloud(false));
    EXPECT_NE(cloud->animation("drift"), nullptr);
    EXPECT_EQ(rig.particles(Effects::rain()), 1u);
    rig.frame();
    EXPECT_EQ(rig.site().weatherLayer, cloud) << "the same weather keeps its cloud";

    c->job->weather = SessionWeather::storm;
    rig.now += 0.3;  // past the next rain drop
    rig.frame();
    const auto storm = rig.site().weatherLayer;
    ASSERT_TRUE(storm);
    EXPECT_NE(storm, cloud);
    EXPECT_EQ(*storm->contents(), *WeatherArt::cloud(true));
    EXPECT_EQ(rig.site().nextRain, rig.now + 0.12);

    c->job->weather = SessionWeather::sunny;
    rig.frame();
    const auto rainbow = rig.site().weatherLayer;
    ASSERT_TRUE(rainbow);
    EXPECT_EQ(rainbow->contents(), WeatherArt::rainbow());
    EXPECT_EQ(rainbow->animation("drift"), nullptr);
    const auto house = rig.site().build->frame();
    const double built = EcoFX::builtHeight(*rig.site().lastBiome, 12);
    EXPECT_EQ(rainbow->position().y, house.y + std::max(30.0, built) + 4);

    c->job->weather = SessionWeather::clear;
    rig.frame();
    EXPECT_FALSE(rig.site().weatherLayer);
}

TEST(EcoBuild, HelpersArriveBesideTheHouseAndLeaveWithAScrollTheLatestFirst)
{
    BuildRig rig;
    auto c = rig.worker(12);
    c->job->helpers = 3;
    rig.frame();
    const auto helpers = rig.site().helpers;
    ASSERT_EQ(helpers.size(), 3u);
    const double x = rig.site().build->position().x;
    EXPECT_EQ(helpers[0]->position().x, x - 34);
    EXPECT_EQ(helpers[1]->position().x, x + 34);
    EXPECT_EQ(helpers[2]->position().x, x - 56);
    EXPECT_EQ(helpers[1]->transform(), stage::Transform::scale(-1, 1)) << "the right-hand helpers face the house";
    EXPECT_EQ(helpers[0]->bounds().width, c->species.frameWidth * c->species.scale * 0.5);
    EXPECT_NE(helpers[0]->animation("hop"), nullptr);

    c->job->helpers = 1;
    rig.frame();
    ASSERT_EQ(rig.site().helpers.size(), 1u);
    EXPECT_EQ(rig.site().helpers[0], helpers[0]);
    EXPECT_NE(helpers[2]->animation("fade"), nullptr);
    EXPECT_NE(helpers[1]->animation("fade"), nullptr);
    EXPECT_EQ(rig.particles(WeatherArt::scroll()), 2u);
}

TEST(EcoBuild, AFinishedSessionBurstsOnce)
{
    BuildRig rig;
    auto c = rig.worker(12);
    c->job->phase = Job::Phase::finished;
    rig.frame();
    EXPECT_TRUE(rig.site().doneCelebrated);
    const auto stars = rig.particles(Effects::star());
    EXPECT_EQ(stars, 3u);
    rig.frame();
    EXPECT_EQ(rig.particles(Effects::star()), stars);
}

TEST(EcoBuild, LaunchRefitsVillageHousesToTheirUnlitSprites)
{
    const PixelCanvas& cottage = BuildArt::sprite(Biome::meadow, false);
    EXPECT_EQ(FrameRules::houseSprite("meadow"), (Vec2{static_cast<double>(cottage.w()), static_cast<double>(cottage.h())}));
    EXPECT_FALSE(FrameRules::houseSprite("mine"));
    EXPECT_FALSE(FrameRules::houseSprite("item:well"));

    World world(3);
    world.setEnvironment({screen0}, {}, {});
    House old;
    old.biome = "meadow";
    old.blocks = 20;
    old.x = 0.8;
    old.w = 60;
    old.h = 60;
    House mine = old;
    mine.biome = "mine";
    world.grove->village = {old, mine};
    world.refitHouses([](const House& h) { return FrameRules::houseFit(h, FrameRules::houseSprite); });
    EXPECT_EQ(world.grove->village[0].w, 105);
    EXPECT_EQ(world.grove->village[0].h, 135);
    EXPECT_EQ(world.grove->village[0].roofY, 132);
    EXPECT_EQ(world.grove->village[1].w, 60) << "the mine keeps its size";
}
