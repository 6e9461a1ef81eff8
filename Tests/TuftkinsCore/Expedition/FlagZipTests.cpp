// Summit flags, zip lines and the expedition choices offered to the brain.

#include "Building/BuildDesk.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The options a creature is offered, by name, with their start actions.
struct FlagZipOffer {
    double weight = 0;
    std::function<void()> start;
};

std::map<std::string, FlagZipOffer> expeditionOffers(World& world, Creature& c)
{
    std::map<std::string, FlagZipOffer> offers;
    world.expeditionChoices(c, [&](std::string_view name, double weight, std::function<void()> start) {
        offers[std::string(name)] = {weight, std::move(start)};
    });
    return offers;
}

}  // namespace

TEST(SummitFlag, PlantedAheadOnItsWindowAndTheSeventhPushesOutTheOldest)
{
    BuildDesk desk({Rect{100, 0, 300, 250}});
    Creature& c = desk.onTop(1, 395);
    c.facing = 1;
    const Surface top = *desk.top(1);
    for (int i = 0; i < 7; ++i) {
        c.expedition = Expedition{};
        desk.world.plantFlag(c, top);
    }
    ASSERT_EQ(desk.world.flags.size(), 6u);
    EXPECT_EQ(desk.world.flags.front().id, 2);
    const Flag& flag = desk.world.flags.back();
    EXPECT_EQ(flag.pos, (Vec2{409, 250}));  // past the top's end, as the creature faces
    EXPECT_EQ(flag.windowID, 1);
    EXPECT_EQ(flag.offsetX, 309);
    EXPECT_FALSE(c.expedition);
    EXPECT_EQ(c.activity, Activity::wave);
    EXPECT_EQ(c.timer, 2.2);
    for (const ExpeditionEvent& e : desk.world.expeditionEvents)
        EXPECT_FALSE(e.as<ExpeditionEvent::FlagLost>());
}

TEST(SummitFlag, FlagsFollowTheirWindowsAndFadeAfterHalfAnHour)
{
    BuildDesk desk({Rect{100, 0, 300, 250}});
    Creature& c = desk.onTop(1, 200);
    c.facing = -1;
    desk.world.plantFlag(c, *desk.top(1));
    Creature& floor = desk.standing({800, 0});
    floor.facing = 1;
    desk.world.plantFlag(floor, *desk.world.supportingSurface(floor));
    EXPECT_FALSE(desk.world.flags[1].windowID);
    desk.world.expeditionEvents.clear();

    desk.windows[0].frame = Rect{500, 0, 300, 300};
    desk.apply();
    EXPECT_EQ(desk.world.flags[0].pos, (Vec2{586, 300}));
    desk.windows[0].frame = Rect{500, 0, 50, 300};  // the flag's x is off the top now
    desk.apply();
    ASSERT_EQ(desk.world.flags.size(), 1u);
    EXPECT_EQ(desk.world.flags[0].pos, (Vec2{814, 0}));
    EXPECT_EQ(desk.world.expeditionEvents, std::vector<ExpeditionEvent>{ExpeditionEvent::FlagLost{1}});

    desk.world.expeditionEvents.clear();
    desk.world.clock = 1800;
    desk.world.updateFlags();
    EXPECT_EQ(desk.world.flags.size(), 1u);
    desk.world.clock = 1800.1;
    desk.world.updateFlags();
    EXPECT_TRUE(desk.world.flags.empty());
    EXPECT_EQ(desk.world.expeditionEvents, std::vector<ExpeditionEvent>{ExpeditionEvent::FlagLost{2}});
}

TEST(ZipLine, TheRideSpeedsUpToItsTopSpeedAndHopsOffAtTheEnd)
{
    BuildDesk desk({Rect{100, 0, 300, 500}, Rect{700, 0, 500, 100}});
    Creature& c = desk.onTop(1, 390);
    ASSERT_TRUE(desk.world.startZip(c, *desk.top(2)));
    ASSERT_EQ(desk.world.ziplines.size(), 1u);
    const Zipline line = desk.world.ziplines[0];
    // 310 pt short of the lower top's range, so the run is 380 pt, to x 770.
    EXPECT_EQ(line.top, (Vec2{390, 544}));
    EXPECT_EQ(line.bottom, (Vec2{770, 144}));
    EXPECT_EQ(line.topOwner, 1);
    EXPECT_EQ(line.bottomOwner, 2);
    EXPECT_EQ(c.activity, Activity::float_);
    EXPECT_EQ(c.pos, (Vec2{390, 500}));
    EXPECT_EQ(c.facing, 1);

    const double dt = 0.001;
    desk.world.updateZip(c, dt);
    EXPECT_NEAR(c.vel.length(), 150, 1e-6);  // starts at 150 pt/s
    while (c.zip && c.zip->t < 0.5)
        desk.world.updateZip(c, dt);
    EXPECT_LT(c.vel.length(), 440);
    while (c.zip && c.zip->t < 0.53)
        desk.world.updateZip(c, dt);
    EXPECT_NEAR(c.vel.length(), 440, 1e-6);  // top speed just past the middle
    // Hanging 44 pt below the line, plus the sag.
    const double t = c.zip->t;
    EXPECT_NEAR(c.pos.y, line.top.y + (line.bottom.y - line.top.y) * t - 44 - 7 * std::sin(std::numbers::pi * t), 1e-9);
    while (c.zip)
        desk.world.updateZip(c, dt);
    EXPECT_EQ(c.pos.x, 770);
    EXPECT_NEAR(c.pos.y, 100, 1e-9);  // 44 pt below the bottom end
    EXPECT_EQ(c.vel, (Vec2{50, 90}));
    EXPECT_EQ(c.activity, Activity::airborne);
}

TEST(ZipLine, TooShortARunOrTooSmallADropStringsNoLine)
{
    BuildDesk desk({Rect{100, 0, 300, 500}});
    Creature& c = desk.onTop(1, 150);
    // Only 60 pt lower.
    EXPECT_FALSE(desk.world.startZip(c, Surface{2, Surface::Kind::windowTop, 440, 300, 400}));
    // Standing over a narrow lower top: the landing clamps to within 80 pt.
    Creature& over = desk.onTop(1, 395);
    const Surface narrow{9, Surface::Kind::windowTop, 100, 360, 430};
    EXPECT_FALSE(desk.world.startZip(over, narrow));
    EXPECT_TRUE(desk.world.ziplines.empty());
    EXPECT_EQ(desk.world.nextZipID, 0);
}

TEST(ZipLine, TheFifthLineTakesTheOldestAndLostEndsDropTheirRiders)
{
    BuildDesk desk({Rect{100, 0, 300, 500}, Rect{700, 0, 500, 100}});
    for (int i = 0; i < 5; ++i) {
        Creature& c = desk.onTop(1, 300 + 10 * i);
        ASSERT_TRUE(desk.world.startZip(c, *desk.top(2)));
    }
    ASSERT_EQ(desk.world.ziplines.size(), 4u);
    EXPECT_EQ(desk.world.ziplines.front().id, 2);
    EXPECT_EQ(desk.world.expeditionEvents.size(), 11u);  // made and ridden five times, one lost
    EXPECT_EQ(desk.world.expeditionEvents[8], ExpeditionEvent(ExpeditionEvent::ZipLost{1}));

    // The lower window closes: every line loses its bottom end.
    desk.windows.pop_back();
    desk.apply();
    EXPECT_TRUE(desk.world.ziplines.empty());
    // The first rider's line went with the cap; the others lose theirs now.
    for (std::size_t i = 1; i < desk.world.creatures.size(); ++i) {
        const auto& c = desk.world.creatures[i];
        EXPECT_FALSE(c->zip);
        EXPECT_EQ(c->activity, Activity::airborne);
    }
}

TEST(ZipLine, LinesExpireAtTheFirstChangeAfterSevenMinutes)
{
    BuildDesk desk({Rect{100, 0, 300, 500}, Rect{700, 0, 500, 100}});
    Creature& c = desk.onTop(1, 300);
    ASSERT_TRUE(desk.world.startZip(c, *desk.top(2)));
    desk.world.clock = 419;
    desk.apply();
    EXPECT_EQ(desk.world.ziplines.size(), 1u);
    desk.world.clock = 420;
    desk.apply();
    EXPECT_TRUE(desk.world.ziplines.empty());
}

TEST(ExpeditionChoice, OffersTheFirstUnsoughtChestAndASummitWhenDue)
{
    BuildDesk desk({Rect{600, 0, 300, 200}});
    Creature& c = desk.standing({300, 0});
    Creature& seeker = desk.standing({320, 0});
    desk.world.chests = {Chest{.id = 1, .pos = {700, 200}}, Chest{.id = 2, .pos = {800, 200}}};
    seeker.expedition = Expedition{.goal = ExpeditionGoal::Treasure{1}};

    auto offers = expeditionOffers(desk.world, c);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers["treasure"].weight, 1.8);
    offers["treasure"].start();
    ASSERT_TRUE(c.expedition);
    EXPECT_EQ(c.expedition->goal, ExpeditionGoal(ExpeditionGoal::Treasure{2}));

    // Both sought: no treasure; the summit comes once its time has come.
    Creature& d = desk.standing({340, 0});
    desk.world.nextExpeditionAt = 0;
    desk.world.clock = 900;
    offers = expeditionOffers(desk.world, d);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers["summit"].weight, 0.5);
    desk.world.userActive = false;
    EXPECT_TRUE(expeditionOffers(desk.world, d).empty());
}

TEST(ExpeditionChoice, TiredCalmOrWaitingCreaturesAreOfferedNothing)
{
    BuildDesk desk({Rect{600, 0, 300, 200}});
    Creature& c = desk.standing({300, 0});
    desk.world.chests = {Chest{.id = 1, .pos = {700, 200}}};
    desk.world.clock = 1000;
    ASSERT_EQ(expeditionOffers(desk.world, c).size(), 2u);

    struct Row {
        const char* name;
        std::function<void()> set;
        std::function<void()> reset;
    };
    const std::vector<Row> rows{
        {"tired", [&] { c.energy = 0.35; }, [&] { c.energy = 1; }},
        {"calm", [&] { desk.world.calm = true; }, [&] { desk.world.calm = false; }},
        {"waiting", [&] { desk.world.nextExpeditionAt = 1001; }, [&] { desk.world.nextExpeditionAt = 0; }},
        {"at home", [&] { c.homeUntil = 2000; }, [&] { c.homeUntil.reset(); }},
        {"visiting the grove", [&] { c.groveTask = GroveVisit{GroveVisit::Campfire{0}}; },
         [&] { c.groveTask.reset(); }},
        {"in the air", [&] { c.activity = Activity::airborne; }, [&] { c.activity = Activity::idle; }},
    };
    for (const Row& row : rows) {
        row.set();
        EXPECT_TRUE(expeditionOffers(desk.world, c).empty()) << row.name;
        row.reset();
    }
}

TEST(ExpeditionChoice, AFailedSummitWaitsTenMinutesAndRests)
{
    BuildDesk desk;  // nothing high to climb
    Creature& c = desk.standing({300, 0});
    desk.world.clock = 1000;
    auto offers = expeditionOffers(desk.world, c);
    ASSERT_TRUE(offers.count("summit"));
    offers["summit"].start();
    EXPECT_FALSE(c.expedition);
    EXPECT_EQ(desk.world.nextSummitAt, 1600);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_EQ(c.timer, 1.0);
}
