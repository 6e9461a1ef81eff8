#include "HomeDesk.h"

#include <gtest/gtest.h>

namespace {

using PatchCrop = PatchPlot::Crop;

std::size_t patchRipeEvents(World& w)
{
    std::size_t n = 0;
    for (const HomeEvent& e : w.drainHomeEvents())
        n += e.as<HomeEvent::PatchRipe>() != nullptr;
    return n;
}

// One decision of the creature's tending errand, on the surface given.
void patchDecide(World& w, Creature& c, const Surface& on)
{
    const auto* k = c.mossTask->kind.as<MossTask::Kind::TendPatch>();
    ASSERT_TRUE(k);
    w.tendPatchDecide(c, *c.mossTask, k->done, on);
}

}  // namespace

TEST(VegetablePatch, GrowsWhileWateredAndDriesWithoutRain)
{
    World w(1);
    w.vegPatch = {PatchPlot{PatchCrop::carrot, 0.5, 0.0001}, PatchPlot{}, PatchPlot{PatchCrop::peas, 0.5, 1}};
    w.vegPatch[1].water = 0.4;
    w.updatePatch(0.5);
    EXPECT_EQ(w.vegPatch[0].water, 0);
    EXPECT_EQ(w.vegPatch[0].growth, 0.5);  // dried out in this step: no growth
    EXPECT_EQ(w.vegPatch[1].water, 0.4);   // an empty plot is left alone
    EXPECT_DOUBLE_EQ(w.vegPatch[2].water, 1 - 0.5 / 1800);
    EXPECT_DOUBLE_EQ(w.vegPatch[2].growth, 0.5 + 0.5 / 2400);

    // Rain keeps a plot wet, empty plots stay dry; night halves growth.
    w.liveWeather = LocalWeather{Sky::rain, 0, 10, ""};
    w.isNight = true;
    w.vegPatch[0].growth = 0.2;
    w.updatePatch(1);
    EXPECT_DOUBLE_EQ(w.vegPatch[0].water, 1 - 1.0 / 1800);
    EXPECT_DOUBLE_EQ(w.vegPatch[0].growth, 0.2 + 0.5 / 2400);
    EXPECT_EQ(w.vegPatch[1].water, 0.4);
}

TEST(VegetablePatch, BeesSpeedGrowthByDayOnly)
{
    World w(1);
    Critter bee;
    bee.kind = Critter::Kind::bee;
    w.critters = {bee};
    for (const auto& [night, factor] : {std::pair{false, 1.3}, std::pair{true, 0.5}}) {
        w.isNight = night;
        w.vegPatch[0] = PatchPlot{PatchCrop::radish, 0.1, 1};
        w.updatePatch(1);
        EXPECT_DOUBLE_EQ(w.vegPatch[0].growth, 0.1 + factor / 2400) << night;
    }
}

TEST(VegetablePatch, RipensOnceWithOneEvent)
{
    HomeDesk desk(false);
    HOME_NEEDS_HUT(desk);
    World& w = desk.world;
    w.vegPatch[1] = PatchPlot{PatchCrop::tomato, 0.999, 1};
    w.updatePatch(2.3);
    EXPECT_LT(w.vegPatch[1].growth, 1);
    w.updatePatch(0.2);
    EXPECT_EQ(w.vegPatch[1].growth, 1);
    const Surface hut = *desk.hut();
    const auto events = w.drainHomeEvents();
    EXPECT_EQ(events, (std::vector<HomeEvent>{HomeEvent::PatchRipe{{hut.minX + 45, hut.y}}}));
    w.updatePatch(5);
    EXPECT_EQ(patchRipeEvents(w), 0u);
}

TEST(VegetablePatch, SowingNowFillsOnlyEmptyPlotsUnlessRipeIsAsked)
{
    World none(1);
    EXPECT_FALSE(none.sowPatchNow(false));  // no nest hut

    HomeDesk desk(false);
    HOME_NEEDS_HUT(desk);
    World& w = desk.world;
    const PatchPlot tomato{PatchCrop::tomato, 1, 0.1};
    w.vegPatch = {tomato, PatchPlot{}, PatchPlot{}};
    w.nextPatchAt = 500;
    ASSERT_TRUE(w.sowPatchNow(false));
    EXPECT_EQ(w.vegPatch[0], tomato);
    for (int i : {1, 2}) {
        ASSERT_TRUE(w.vegPatch[i].crop);
        EXPECT_LT(static_cast<int>(*w.vegPatch[i].crop), 3);  // from the home crops of the tin
        EXPECT_EQ(w.vegPatch[i].growth, 0.3);
        EXPECT_EQ(w.vegPatch[i].water, 0.8);
    }
    EXPECT_EQ(w.nextPatchAt, 0);
    w.vegPatch[1].growth = 0.5;
    ASSERT_TRUE(w.sowPatchNow(true));
    for (const PatchPlot& p : w.vegPatch) {
        EXPECT_EQ(p.growth, 1);
        EXPECT_EQ(p.water, 0.8);
    }
    EXPECT_TRUE(w.drainHomeEvents().empty());
}

TEST(PatchTending, OneErrandDoesThreeJobsThenReacts)
{
    HomeDesk desk(false);
    HOME_NEEDS_HUT(desk);
    World& w = desk.world;
    const Surface hut = *desk.hut();
    w.vegPatch = {PatchPlot{}, PatchPlot{}, PatchPlot{PatchCrop::peas, 0.5, 0.1}};
    w.rainBarrel = 0.04;
    auto c = desk.standOn(1, hut, hut.minX + 36);

    w.startPatch(*c);
    EXPECT_GE(w.nextPatchAt, 40);
    // The dry plot 2 first: walk there, crouch with the can, water it.
    patchDecide(w, *c, hut);
    EXPECT_EQ(c->targetX, hut.minX + 54);
    c->pos.x = hut.minX + 54;
    patchDecide(w, *c, hut);
    EXPECT_EQ(c->carrying, "can");
    EXPECT_EQ(c->timer, 2.2);
    patchDecide(w, *c, hut);
    EXPECT_EQ(w.vegPatch[2].water, 1);
    EXPECT_EQ(w.rainBarrel, 0.04);  // too little to take from
    EXPECT_EQ(w.drainHomeEvents(),
              (std::vector<HomeEvent>{HomeEvent::PatchWatered{{hut.minX + 54, hut.y + 8}, 1, false}}));
    EXPECT_EQ(c->mossTask->kind, MossTask::Kind{MossTask::Kind::TendPatch{1}});

    // Then sow plot 0 and plot 1.
    for (int plot : {0, 1}) {
        c->pos.x = hut.minX + 36 + 9 * plot;
        patchDecide(w, *c, hut);
        patchDecide(w, *c, hut);
        EXPECT_TRUE(w.vegPatch[plot].crop) << plot;
        EXPECT_EQ(w.vegPatch[plot].growth, 0.02);
        EXPECT_EQ(w.vegPatch[plot].water, 0.7);
    }
    EXPECT_FALSE(c->mossTask);
    EXPECT_EQ(c->activity, Activity::react);
}

TEST(PatchTending, WateringTakesAShareOfTheBarrel)
{
    HomeDesk desk(false);
    HOME_NEEDS_HUT(desk);
    World& w = desk.world;
    const Surface hut = *desk.hut();
    w.vegPatch = {PatchPlot{PatchCrop::peas, 0.5, 0.1}, PatchPlot{PatchCrop::peas, 0.5, 0.9},
                  PatchPlot{PatchCrop::peas, 0.5, 0.9}};
    w.rainBarrel = 0.05;
    auto c = desk.standOn(1, hut, hut.minX + 36);
    c->mossTask = MossTask{MossTask::Kind::TendPatch{0}, true, 0, 0};
    patchDecide(w, *c, hut);
    EXPECT_NEAR(w.rainBarrel, 0, 1e-12);
    EXPECT_EQ(w.drainHomeEvents(),
              (std::vector<HomeEvent>{HomeEvent::PatchWatered{{hut.minX + 36, hut.y + 8}, 1, true}}));
}

TEST(PatchTending, AHarvestGoesToThePantryOrIsEatenWhenItIsFull)
{
    HomeDesk desk(false);
    HOME_NEEDS_HUT(desk);
    World& w = desk.world;
    const Surface hut = *desk.hut();
    for (const auto& [pantry, stored] : {std::pair{3, true}, std::pair{6, false}}) {
        w.vegPatch = {PatchPlot{PatchCrop::pumpkin, 1, 0}, PatchPlot{PatchCrop::peas, 1, 0}, PatchPlot{}};
        w.pantry = pantry;
        w.homeCare = 0;
        auto c = desk.standOn(10 + pantry, hut, hut.minX + 36);
        c->energy = 0.5;
        c->mossTask = MossTask{MossTask::Kind::TendPatch{0}, true, 0, 0};
        patchDecide(w, *c, hut);
        EXPECT_FALSE(w.vegPatch[0].crop);
        EXPECT_TRUE(w.vegPatch[1].ripe());  // waits for another errand
        EXPECT_EQ(w.homeCare, 1);
        if (stored) {
            EXPECT_EQ(c->mossTask->kind, MossTask::Kind{MossTask::Kind::Stock{"pumpkin"}});
            EXPECT_EQ(c->carrying, "pumpkin");
            EXPECT_EQ(c->targetX, hut.maxX - 12);  // the hut is the porch: it walks
        } else {
            EXPECT_FALSE(c->mossTask);
            EXPECT_DOUBLE_EQ(c->energy, 0.7);
        }
        EXPECT_EQ(w.drainHomeEvents().front(),
                  (HomeEvent{HomeEvent::Harvested{{hut.minX + 36, hut.y + 10}, c->id, "pumpkin"}}));
    }
}

TEST(PatchTending, OfferedOnceAtATimeAndNotAtNightWithNothingToDo)
{
    HomeDesk desk(false);
    HOME_NEEDS_HUT(desk);
    World& w = desk.world;
    const Surface hut = *desk.hut();
    w.clock = 31;
    auto c = desk.standOn(1, hut, hut.minX + 60);
    auto offers = homeOffers([&](const Brain::Add& add) { w.patchChoices(*c, add); });
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_DOUBLE_EQ(offers[0].weight, 0.9 + 1.5);  // sowing, standing on the hut

    w.isNight = true;
    EXPECT_TRUE(homeOffers([&](const Brain::Add& add) { w.patchChoices(*c, add); }).empty());
    w.isNight = false;
    auto other = addIdleCreature(w, 2, {900, 0});
    other->mossTask = MossTask{MossTask::Kind::TendPatch{0}, false, 0, 0};
    EXPECT_TRUE(homeOffers([&](const Brain::Add& add) { w.patchChoices(*c, add); }).empty());
}
