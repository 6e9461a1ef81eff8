// Grove visits: starting them, arriving, and the choices that start them.
#include "Engine/World.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct VisitDesk {
    World world{21};
    VisitDesk(std::vector<GroveKind> kinds)
    {
        world.screens = {screen0};
        for (GroveKind k : kinds)
            world.grove->plants.push_back(GrovePlant{k, 0.16});
        world.rebuildGroveSurfaces();
    }
    House& addPlainHouse(double x, std::optional<std::string> owner = {})
    {
        House h;
        h.biome = "meadow";
        h.blocks = 5;
        h.x = x;
        h.w = 60;
        h.h = 90;
        h.owner = std::move(owner);
        world.grove->village.push_back(h);
        return world.grove->village.back();
    }
    // Every option the grove offers the creature, by name.
    std::map<std::string, double> options(Creature& c)
    {
        std::map<std::string, double> out;
        world.groveChoices(c, [&](std::string_view name, double weight, std::function<void()>) {
            if (weight > 0)
                out[std::string(name)] = weight;
        });
        return out;
    }
};

}  // namespace

TEST(GroveVisits, ACreatureNearTheBouncecapJumpsAtOnceAndAFarOneWalks)
{
    VisitDesk d({GroveKind::bouncecap});
    const Vec2 b = d.world.grove->base(0, screen0);  // on its bracket, 150 up
    auto near = addIdleCreature(d.world, 1, {b.x + 100, 0});
    d.world.startGroveVisit(*near, 0, GroveTask::bounce);
    EXPECT_EQ(near->activity, Activity::crouch);
    EXPECT_DOUBLE_EQ(near->timer, 0.16);
    EXPECT_FALSE(near->groveTask);
    EXPECT_LT(near->pendingLaunch.x, 0);
    EXPECT_GT(near->pendingLaunch.y, 0);

    auto far = addIdleCreature(d.world, 2, {b.x + 400, 0});
    d.world.startGroveVisit(*far, 0, GroveTask::bounce);
    EXPECT_EQ(far->activity, Activity::walk);
    EXPECT_EQ(far->groveTask, GroveVisit(GroveVisit::Bounce{0}));
    EXPECT_DOUBLE_EQ(*far->targetX, b.x + 27 + 40);
    // On arrival it is near enough and jumps.
    far->pos.x = *far->targetX;
    d.world.arriveAtGrove(*far);
    EXPECT_EQ(far->activity, Activity::crouch);
    EXPECT_FALSE(far->groveTask);

    // A plot that is no plant starts nothing.
    auto idle = addIdleCreature(d.world, 3, {500, 0});
    d.world.startGroveVisit(*idle, 4, GroveTask::campfire);
    EXPECT_EQ(idle->activity, Activity::idle);
}

TEST(GroveVisits, AnArrivalAtAReplacedLeafPileDoesNothing)
{
    VisitDesk d({GroveKind::leafpile, GroveKind::puffball});
    d.world.grove->featured = 0;
    auto c = addIdleCreature(d.world, 1, {200, 0});
    c->groveTask = GroveVisit::Pop{0};
    d.world.grove->featured = 1;
    d.world.arriveAtGrove(*c);
    EXPECT_TRUE(d.world.drainGroveEvents().empty());
    EXPECT_EQ(c->activity, Activity::idle);

    // Blowing the dandelion clock uses it up.
    c->groveTask = GroveVisit::Pop{1};
    d.world.arriveAtGrove(*c);
    EXPECT_EQ(d.world.drainGroveEvents(), (std::vector<GroveEvent>{GroveEvent::Played{1, 1}}));
    EXPECT_EQ(c->activity, Activity::special);
    EXPECT_EQ(d.world.grove->featured, -1);
}

TEST(GroveVisits, ACreatureClaimsAPlainHouseOnlyWhenItsSpeciesOwnsNone)
{
    VisitDesk d({GroveKind::bouncecap});
    d.addPlainHouse(0.9);
    auto c = addIdleCreature(d.world, 1, {900, 0});
    d.world.isNight = true;
    d.world.clock = 10;
    c->groveTask = GroveVisit::Home{0};
    d.world.arriveAtGrove(*c);
    EXPECT_EQ(d.world.grove->village[0].owner, c->species.id);
    EXPECT_EQ(c->homeHouse, 0);
    EXPECT_GE(*c->homeUntil, 70);
    EXPECT_LE(*c->homeUntil, 190);
    EXPECT_EQ(c->activity, Activity::sleep);
    EXPECT_EQ(d.world.drainGroveEvents(),
              (std::vector<GroveEvent>{GroveEvent::Claimed{0, 1}, GroveEvent::WentHome{0, 1}}));

    // Its species owns one now: a second house is a nap, not a claim.
    d.addPlainHouse(0.6);
    auto other = addIdleCreature(d.world, 2, {600, 0});
    other->groveTask = GroveVisit::Home{1};
    d.world.arriveAtGrove(*other);
    EXPECT_FALSE(d.world.grove->village[1].owner);
    EXPECT_EQ(d.world.drainGroveEvents(), (std::vector<GroveEvent>{GroveEvent::WentHome{1, 2}}));
}

TEST(GroveVisits, ADigIsAShortStayAndAGoneHouseEndsTheVisit)
{
    VisitDesk d({GroveKind::bouncecap});
    d.world.grove->village.push_back(House{"mine", 1, 0.9, 120, 66});
    auto c = addIdleCreature(d.world, 1, {900, 0});
    c->mining = true;
    c->groveTask = GroveVisit::Home{0};
    d.world.arriveAtGrove(*c);
    EXPECT_GE(*c->homeUntil, 6);
    EXPECT_LE(*c->homeUntil, 12);
    EXPECT_FALSE(d.world.grove->village[0].owner);  // nobody claims the mine
    EXPECT_EQ(d.world.drainAdventureEvents(), std::vector<AdventureEvent>{AdventureEvent::Digging{0}});

    auto late = addIdleCreature(d.world, 2, {900, 0});
    late->mining = true;
    late->groveTask = GroveVisit::Home{3};
    d.world.arriveAtGrove(*late);
    EXPECT_FALSE(late->mining);
    EXPECT_FALSE(late->homeHouse);
    EXPECT_FALSE(late->homeUntil);
}

TEST(GroveChoices, OptionsFollowTheShownPlantsAndTheCreature)
{
    VisitDesk d({GroveKind::bouncecap, GroveKind::lanternbloom, GroveKind::snapjaw});
    auto c = addIdleCreature(d.world, 1, {500, 0});
    c->energy = 0.5;
    auto options = d.options(*c);
    EXPECT_DOUBLE_EQ(options.at("bounce"), 0.4);
    EXPECT_DOUBLE_EQ(options.at("dare"), 0.45);
    EXPECT_DOUBLE_EQ(options.at("campfire"), 0.4);
    c->energy = 0.9;
    EXPECT_DOUBLE_EQ(d.options(*c).at("bounce"), 0.6);

    // In the corner with a featured bouncecap only the bounce is left.
    d.world.grove->featured = 0;
    d.world.rebuildGroveSurfaces();
    options = d.options(*c);
    EXPECT_EQ(options.size(), 1u);
    EXPECT_TRUE(options.count("bounce"));

    // Off the grove's floor there is nothing.
    c->pos = {500, 300};
    EXPECT_TRUE(d.options(*c).empty());
    c->pos = {1200, 0};
    EXPECT_TRUE(d.options(*c).empty());
}

TEST(GroveChoices, DiggingAndGoingHomeNeedTheVillage)
{
    VisitDesk d({GroveKind::bouncecap});
    d.world.grove->village.push_back(House{"mine", 1, 0.9, 120, 66});
    d.addPlainHouse(0.7);
    d.world.dayFollowsClaude = true;
    d.world.claudeAround = true;
    d.world.clock = 1000;
    d.world.lastClaudeWorkAt = 990;  // the agent is busy
    auto c = addIdleCreature(d.world, 1, {500, 0});
    c->energy = 0.5;
    auto options = d.options(*c);
    EXPECT_DOUBLE_EQ(options.at("dig"), 0.12);  // no charge left, still offered
    EXPECT_FALSE(options.count("goHome"));
    d.world.grove->digCharges = 2;
    d.world.isNight = true;
    options = d.options(*c);
    EXPECT_DOUBLE_EQ(options.at("dig"), 1.3);
    EXPECT_DOUBLE_EQ(options.at("goHome"), 1.3);

    auto miner = addIdleCreature(d.world, 2, {100, 0});
    miner->mining = true;
    EXPECT_FALSE(d.options(*c).count("dig"));
    d.world.villageOn = false;
    EXPECT_FALSE(d.options(*c).count("goHome"));
}

TEST(GroveChoices, ACreatureGoesHomeToTheHouseItsSpeciesOwns)
{
    VisitDesk d({GroveKind::bouncecap});
    d.addPlainHouse(0.9);
    d.world.grove->village.push_back(House{"mine", 1, 0.7, 120, 66});
    d.world.isNight = true;
    auto c = addIdleCreature(d.world, 1, {500, 0});
    d.world.grove->village[1].owner = c->species.id;  // it owns the mine, the first owned house
    for (int i = 0; i < 5; ++i) {
        d.world.groveChoices(*c, [&](std::string_view name, double, std::function<void()> start) {
            if (name == "goHome")
                start();
        });
        EXPECT_EQ(c->groveTask, GroveVisit(GroveVisit::Home{1}));
    }
}

TEST(VillageAmenities, TheWellAndTheSpringRestTiredCreatures)
{
    VisitDesk d({GroveKind::bouncecap});
    d.world.grove->village.push_back(House{"item:well", 1, 0.9, 66, 72});
    d.world.grove->village.push_back(House{"item:spring", 1, 0.6, 120, 36});
    auto c = addIdleCreature(d.world, 1, {500, 0});
    std::map<std::string, std::function<void()>> offered;
    auto gather = [&] {
        offered.clear();
        d.world.villageChoices(*c, [&](std::string_view name, double, std::function<void()> start) {
            offered[std::string(name)] = std::move(start);
        });
    };
    c->energy = 0.7;
    gather();
    EXPECT_TRUE(offered.count("drink"));
    EXPECT_FALSE(offered.count("soak"));

    offered.at("drink")();
    EXPECT_EQ(c->groveTask, GroveVisit(GroveVisit::Drink{0}));
    EXPECT_DOUBLE_EQ(*c->targetX, 900 - 39);  // beside the well, on its own side
    d.world.arriveAtGrove(*c);
    EXPECT_DOUBLE_EQ(c->energy, 0.95);
    EXPECT_EQ(c->activity, Activity::react);

    c->energy = 0.5;
    gather();
    offered.at("soak")();
    d.world.arriveAtGrove(*c);
    EXPECT_DOUBLE_EQ(c->energy, 1);
    EXPECT_EQ(c->activity, Activity::pet);
    EXPECT_EQ(d.world.drainMerchantEvents(),
              (std::vector<MerchantEvent>{MerchantEvent::Drink{1}, MerchantEvent::Soak{1}}));
}
