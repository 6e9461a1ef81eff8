#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

// One high window whose top (y 600) gives the only dock, on its right.
World& ferryDesk(World& w, double screenH = 800)
{
    w.setEnvironment({Rect{0, 0, 1000, screenH}}, {window(1, {100, 100, 300, 500})}, {std::nullopt});
    return w;
}

std::vector<std::string> ferryEvents(World& w)
{
    std::vector<std::string> out;
    for (const AdventureEvent& e : w.adventureEvents) {
        if (e.as<AdventureEvent::FerryArrived>())
            out.push_back("arrived");
        else if (e.as<AdventureEvent::FerryLeft>())
            out.push_back("left");
        else if (const auto* c = e.as<AdventureEvent::FerryCrossed>()) {
            // Every rider is named by its creature too: the app tells a friend's creature from ours.
            EXPECT_EQ(c->riderIDs.size(), c->riders.size());
            out.push_back("crossed " + std::to_string(c->riders.size()) + " " + std::to_string(c->yFrac));
        }
    }
    w.adventureEvents.clear();
    return out;
}

}  // namespace

TEST(SkyFerry, FirstDueTenMinutesInAndCallsMoveTheScheduleOnEvenWhenTheyFail)
{
    World w(3);
    w.setEnvironment({screen0}, {}, {std::nullopt});  // no high window: no dock
    w.updateFerry(0.05);
    EXPECT_EQ(w.nextFerryAt, 600);
    w.clock = 600.5;
    w.updateFerry(0.05);
    EXPECT_FALSE(w.ferry);
    EXPECT_GE(*w.nextFerryAt, 600.5 + 540);
    EXPECT_LE(*w.nextFerryAt, 600.5 + 780);

    // While the user is away it stays due.
    World away(3);
    ferryDesk(away);
    away.userActive = false;
    away.nextFerryAt = 10;
    away.clock = 20;
    away.updateFerry(0.05);
    EXPECT_FALSE(away.ferry);
    EXPECT_EQ(away.nextFerryAt, 10);
    away.userActive = true;
    away.updateFerry(0.05);
    EXPECT_TRUE(away.ferry);
}

TEST(SkyFerry, WithOneDockItDocksOnceAndLeavesDroppingItsRiders)
{
    World w(4);
    ferryDesk(w);
    ASSERT_EQ(w.ferryDock(std::nullopt), (Vec2{464, 574}));
    ASSERT_TRUE(w.callFerry());
    EXPECT_FALSE(w.callFerry());  // one at a time
    EXPECT_EQ(w.ferry->pos.y, 694);
    int steps = 0;
    while (w.ferry->phase != Ferry::Phase::docked && steps++ < 2000) {
        w.clock += 0.05;
        w.updateFerry(0.05);
    }
    ASSERT_EQ(w.ferry->phase, Ferry::Phase::docked);
    EXPECT_EQ(w.ferry->stops, 1);
    EXPECT_GE(w.ferry->dockedUntil - w.clock, 9);
    EXPECT_LE(w.ferry->dockedUntil - w.clock, 14);

    auto rider = addIdleCreature(w, 1, {w.ferry->pos.x, w.ferry->deckY()});
    rider->groundOwner = OwnerRange::ferryDeck;
    w.clock = w.ferry->dockedUntil + 0.01;
    w.updateFerry(0.05);
    EXPECT_EQ(w.ferry->phase, Ferry::Phase::leaving);  // no other dock 300 points away
    EXPECT_EQ(rider->activity, Activity::airborne);
    EXPECT_FALSE(rider->groundOwner);
    EXPECT_EQ(rider->vel, (Vec2{120 * w.ferry->facing * -1, 300}));
    for (int i = 0; i < 4000 && w.ferry; ++i) {
        w.clock += 0.05;
        w.updateFerry(0.05);
    }
    EXPECT_FALSE(w.ferry);
    EXPECT_EQ(ferryEvents(w), (std::vector<std::string>{"arrived", "left"}));
    EXPECT_EQ(w.creatures.size(), 1u);
}

TEST(SkyFerry, ADoorFerryCarriesItsRidersAcrossEvenWhenEmpty)
{
    for (const bool withRider : {false, true}) {
        World w(5);
        ferryDesk(w);
        w.setDoor(1.0);
        ASSERT_TRUE(w.sendFerryThroughDoor());
        EXPECT_TRUE(w.ferry->express);
        if (withRider) {
            auto rider = addIdleCreature(w, 1, {0, 0});
            rider->groundOwner = OwnerRange::ferryDeck;
        }
        for (int i = 0; i < 6000 && w.ferry; ++i) {
            w.clock += 0.05;
            w.updateFerry(0.05);
            if (withRider && !w.creatures.empty() && w.ferry) {
                w.creatures[0]->pos = {w.ferry->pos.x, w.ferry->deckY()};  // riding along
                w.creatures[0]->activity = Activity::idle;
            }
        }
        ASSERT_FALSE(w.ferry);
        const auto events = ferryEvents(w);
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[1].rfind(withRider ? "crossed 1 " : "crossed 0 ", 0), 0u) << events[1];
        EXPECT_EQ(events[2], "left");
        EXPECT_TRUE(w.creatures.empty());  // carried off the world
    }
}

TEST(SkyFerry, ArrivalsThroughTheDoorComeAtTheirHeightThreeAtMost)
{
    World w(6);
    w.setEnvironment({Rect{0, 0, 1000, 900}}, {}, {std::nullopt});
    EXPECT_TRUE(w.ferryArrivesThroughDoor({TestSpecies::basic()}, 0.5).empty());  // no link
    w.setDoor(-1.0);
    const std::vector<SpeciesInfo> five(5, TestSpecies::basic());
    const auto arrived = w.ferryArrivesThroughDoor(five, 0.5);
    ASSERT_EQ(arrived.size(), 3u);
    EXPECT_EQ(w.ferry->pos, (Vec2{-120, 410}));
    EXPECT_EQ(w.ferry->facing, 1);
    EXPECT_EQ(w.ferry->target, (Vec2{260, 405}));  // no dock: the fallback point
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(arrived[i]->pos, (Vec2{-150 + 30.0 * static_cast<double>(i), 436}));
        EXPECT_EQ(arrived[i]->groundOwner, OwnerRange::ferryDeck);
        EXPECT_EQ(arrived[i]->cameByFerry, 0);
        EXPECT_TRUE(arrived[i]->doorDecided);
        EXPECT_FALSE(arrived[i]->doorChoice);
    }
    EXPECT_TRUE(w.ferryArrivesThroughDoor(five, 0.5).empty());  // one ferry at a time

    World high(6);
    high.setEnvironment({Rect{0, 0, 1000, 900}}, {}, {std::nullopt});
    high.setDoor(1.0);
    high.ferryArrivesThroughDoor({}, 2);
    EXPECT_EQ(high.ferry->pos, (Vec2{1120, 780}));
}

TEST(SkyFerry, NewcomersAreKeenToDisembark)
{
    World w(7);
    ferryDesk(w);
    ASSERT_TRUE(w.callFerry());
    w.ferry->pos = w.ferry->target;
    w.ferry->phase = Ferry::Phase::docked;
    auto rider = addIdleCreature(w, 1, {w.ferry->pos.x, w.ferry->deckY()});
    rider->groundOwner = OwnerRange::ferryDeck;
    std::map<std::string, double> offered;
    auto offer = [&] {
        offered.clear();
        w.ferryChoices(*rider, [&](std::string_view name, double weight, std::function<void()>) {
            offered[std::string(name)] = weight;
        });
    };
    rider->cameByFerry = w.clock = 100;
    w.clock = 130;
    offer();
    EXPECT_EQ(offered, (std::map<std::string, double>{{"disembark", 8.0}, {"ride", 1.2}}));
    w.clock = 190;
    offer();
    EXPECT_EQ(offered.at("disembark"), 1.5);

    auto onTop = addIdleCreature(w, 2, {390, 600});
    onTop->groundOwner = 1;
    std::map<std::string, double> board;
    w.ferryChoices(*onTop, [&](std::string_view name, double weight, std::function<void()> start) {
        board[std::string(name)] = weight;
        start();
    });
    EXPECT_EQ(board, (std::map<std::string, double>{{"board", 4.5}}));
    EXPECT_EQ(onTop->activity, Activity::crouch);
    EXPECT_GT(onTop->pendingLaunch.x, 0);
}
