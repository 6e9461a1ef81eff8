// The work site's small life on the headless panels: the visiting bird's
// path, squash and late song, the spring mushroom under a bounce, and the
// island's puffs by biome.

#include "Overlay/OverlayRig.h"
#include "Renderers/Eco/EcoFX.h"

#include "Effects.h"
#include "Layer.h"
#include "PropArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t lifeWindowID = 5;

struct SiteLifeRig : OverlayRig {
    double jitter = 0.5;
    std::vector<std::string> calls;

    SiteLifeRig() : OverlayRig({screen0}, [this] { return jitter; })
    {
        world.setEnvironment({screen0}, {WindowInfo{lifeWindowID, Rect{200, 100, 400, 500}, {}, {}, false}}, {});
        WorkSiteHooks hooks;
        hooks.localHour = [] { return 12; };
        hooks.dayText = [] { return std::string("Nov 15, 2023"); };
        hooks.unixTime = [] { return 1700049600.0; };
        hooks.recordPlant = [](const Plant&) { return false; };
        hooks.kindsFound = [] { return std::int64_t{0}; };
        hooks.onGardenChange = [] {};
        hooks.houseSprite = [](std::string_view) { return std::optional<Vec2>(Vec2{40, 30}); };
        eco().setSiteHooks(hooks);
        eco().onOverlayCall = [this](const std::string& line) { calls.push_back(line); };
    }
    EcoFX& eco() { return dynamic_cast<EcoFX&>(overlay->ecoFX()); }
    std::shared_ptr<Creature> worker(std::int64_t id, double shelfSide)
    {
        auto c = standing(id, {700, 0});
        c->job = Job(Craft::garden, Job::Kind::hobby, lifeWindowID, 11, 0);
        c->job->shelfSide = shelfSide;
        c->job->phase = Job::Phase::working;
        return c;
    }
    void frame() { overlay->render(); }
    // The particles showing this picture directly under the first screen's root.
    std::vector<std::shared_ptr<stage::Layer>> showing(const std::shared_ptr<const Image>& image)
    {
        std::vector<std::shared_ptr<stage::Layer>> out;
        for (const auto& l : overlay->screenRefs()[0].root->sublayers())
            if (l->contents() == image)
                out.push_back(l);
        return out;
    }
};

}  // namespace

TEST(EcoSiteWildlife, ABirdFliesInFromTheShelfsOwnSideRestsAndSingsLate)
{
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        SiteLifeRig rig;
        rig.world.villageOn = false;
        rig.worker(1, side);
        rig.frame();  // the first due time only schedules
        ASSERT_TRUE(rig.eco().props().at(1).shelf);
        EXPECT_TRUE(rig.showing(PropArt::bird()[0]).empty());
        rig.eco().props().at(1).nextBird = rig.now;
        rig.frame();
        const auto birds = rig.showing(PropArt::bird()[0]);
        ASSERT_EQ(birds.size(), 1u);
        const auto& bird = birds[0];
        const stage::Rect shelf = rig.eco().props().at(1).shelf->frame();
        const stage::Point P{side > 0 ? shelf.maxX() - 8 : shelf.minX() + 8, shelf.maxY() + 6};
        // Drawn facing the way it flies in: mirrored only on the right.
        EXPECT_EQ(bird->transform(), stage::Transform::scale(side > 0 ? -1 : 1, 1));
        const auto* group = bird->animation("fx");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->duration, 7);
        const auto& fly = groupMember(*group, "position");
        EXPECT_EQ(fly.keyTimes, (std::vector<double>{0, 0.25, 0.75, 1}));
        const auto& path = fly.path->elements();
        ASSERT_EQ(path.size(), 4u);
        EXPECT_EQ(path[0].p[0], (stage::Point{P.x + 260 * side, P.y + 180}));
        EXPECT_EQ(path[1].p[1], P);
        EXPECT_EQ(path[2].p[0], (stage::Point{P.x + 0.1, P.y}));
        EXPECT_EQ(path[3].p[1], (stage::Point{P.x + 300 * side, P.y + 240}));
        EXPECT_EQ(groupMember(*group, "transform.scale.y").keyTimes,
                  (std::vector<double>{0, 0.05, 0.1, 0.5, 0.55, 1}));

        // The song comes 3.2 s later, once it sits on the perch.
        rig.calls.clear();
        rig.now += 3.1;
        rig.overlay->stage().advance(rig.now);
        EXPECT_TRUE(rig.calls.empty());
        rig.now += 0.2;
        rig.overlay->stage().advance(rig.now);
        std::ostringstream note;
        note << "burst note si=0 at=" << P.x << "," << P.y + 14 << " count=1 dx=-4..4 dy=16..24 duration=0.9";
        EXPECT_EQ(rig.calls, (std::vector<std::string>{note.str()}));
    }
}

TEST(EcoSiteWildlife, ABounceRaisesASpringMushroomWithADustPuff)
{
    SiteLifeRig rig;
    rig.world.villageOn = false;
    auto c = rig.worker(1, 1.0);
    c->job->bounceAt = rig.world.clock;
    c->job->bounceSpot = Vec2{330, 40};
    rig.frame();
    const auto mushrooms = rig.showing(PropArt::springMushroom());
    ASSERT_EQ(mushrooms.size(), 1u);
    EXPECT_EQ(mushrooms[0]->position(), (stage::Point{330, 40}));
    EXPECT_EQ(mushrooms[0]->anchorPoint(), (stage::Point{0.5, 0}));
    const auto* group = mushrooms[0]->animation("fx");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->duration, 1.6);
    EXPECT_EQ(groupMember(*group, "transform.scale.y").keyTimes,
              (std::vector<double>{0, 0.12, 0.2, 0.3, 0.4, 0.85, 1}));
    EXPECT_NE(std::find(rig.calls.begin(), rig.calls.end(),
                        "burst dust si=0 at=330,40 count=3 dx=-26..26 dy=0..8 duration=0.45"),
              rig.calls.end());
    // The same bounce raises no second one.
    rig.frame();
    EXPECT_EQ(rig.showing(PropArt::springMushroom()).size(), 1u);
}

TEST(EcoSiteWildlife, TheIslandPuffsByItsBiome)
{
    struct Row {
        const char* sprites;
        double height;
        const char* spread;
        double duration;
    };
    const std::map<Biome::Case, Row> rows{
        {Biome::meadow, {"pollen", 6, "dx=-30..30 dy=10..50", 2.2}},
        {Biome::snow, {"snow", -30, "dx=-20..20 dy=-120..-60", 3}},
        {Biome::desert, {"dust", -30, "dx=-4..4 dy=-70..-40", 1.2}},
        {Biome::jungle, {"rain", -30, "dx=-2..2 dy=-90..-60", 0.9}},
        {Biome::glowshroom, {"sparkle,smallStar", 6, "dx=-10..10 dy=20..60", 1.8}},
        {Biome::crystal, {"sparkle,smallStar", 6, "dx=-10..10 dy=20..60", 1.8}},
        {Biome::cherry, {"petal", 6, "dx=-60..60 dy=-110..-40", 3.2}},
        {Biome::autumn, {"leaf,leaf2", 6, "dx=-50..50 dy=-110..-40", 3}},
        {Biome::sky, {"cloud", -30, "dx=-40..40 dy=-20..10", 3}},
    };
    // Stone, leaf, cloud and mushroom shelves force their biomes; each puffs its own row.
    std::set<Biome::Case> tried;
    for (const ShelfStyle style : {ShelfStyle::stone, ShelfStyle::leaf, ShelfStyle::cloud, ShelfStyle::mushroom}) {
        SiteLifeRig rig;
        rig.jitter = 0;  // the puff starts 10 in from the shelf's left end
        rig.world.villageOn = true;
        auto c = rig.worker(1, 1.0);
        c->job->shelfStyle = style;
        rig.frame();
        const auto& s = rig.eco().props().at(1);
        ASSERT_TRUE(s.biome);
        const Biome::Case biome = *s.biome;
        tried.insert(biome);
        const Surface shelf = *rig.world.jobShelf(*c->job, 1);
        const Row& row = rows.at(biome);
        std::ostringstream line;
        line << "burst " << row.sprites << " si=0 at=" << shelf.minX + 10 << "," << shelf.y + row.height
             << " count=1 " << row.spread << " duration=" << row.duration;
        EXPECT_NE(std::find(rig.calls.begin(), rig.calls.end(), line.str()), rig.calls.end())
            << line.str() << " among " << rig.calls.size();
    }
    EXPECT_EQ(tried.size(), 4u);
}
