#include "HomeDesk.h"

#include <gtest/gtest.h>

namespace {

// The start of a UTC day in 2023.
constexpr double pantryDayStart = 19675.0 * 86400;

Surface pantryFloor(const World& w)
{
    for (const Surface& s : w.builtSurfaces)
        if (s.kind == Surface::Kind::floor)
            return s;
    return {};
}

}  // namespace

TEST(Pantry, SuppersTakeSeatsFromThePantryEnd)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    const Surface porch = *desk.porch();  // 70 points wide
    auto a = desk.standOn(1, porch, 410);
    auto b = desk.standOn(2, porch, 412);
    auto c = desk.standOn(3, porch, 414);
    w.startSupper(*a);
    EXPECT_EQ(a->mossTask->kind, MossTask::Kind{MossTask::Kind::Supper{porch.maxX - 38}});
    EXPECT_EQ(a->targetX, porch.maxX - 38);
    w.startSupper(*b);
    EXPECT_EQ(b->mossTask->kind, MossTask::Kind{MossTask::Kind::Supper{porch.maxX - 60}});
    w.startSupper(*c);  // a third seat would be left of the porch
    EXPECT_EQ(c->mossTask->kind, MossTask::Kind{MossTask::Kind::Supper{porch.minX + 10}});
    EXPECT_EQ(w.suppersTonight, 3);
    EXPECT_GE(w.nextSupperAt, 40);
}

TEST(Pantry, SupperIsOfferedOnlyInTheEvening)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    w.utcOffset = 3600;
    w.pantry = 2;
    auto c = desk.standOn(1, *desk.porch(), 420);
    for (const auto& [hour, offered] : {std::pair{16, false}, {17, true}, {21, true}, {22, false}}) {
        w.wallClock = pantryDayStart + hour * 3600 - 3600;  // local = UTC + 1 h
        const auto offers = homeOffers([&](const Brain::Add& add) { w.pantryChoices(*c, add); });
        EXPECT_EQ(findOffer(offers, "supper") != nullptr, offered) << hour;
        EXPECT_FALSE(findOffer(offers, "forage")) << "nobody forages on the porch";
    }
}

TEST(Pantry, ForagingOnTheFloorStoresAnAcornCarriedAsAMushroom)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    const Surface floor = pantryFloor(w);
    std::set<std::string> seen;
    for (int i = 0; i < 60 && !seen.contains("acorn"); ++i) {
        auto c = desk.standOn(100 + i, floor, 420);
        c->mossTask = MossTask{MossTask::Kind::Forage{420}, true, 0, w.clock};
        w.pantry = 0;
        w.forageDecide(*c, *c->mossTask, 420, floor);
        const auto events = w.drainHomeEvents();
        ASSERT_EQ(events.size(), 1u);
        const auto* found = events[0].as<HomeEvent::Foraged>();
        ASSERT_TRUE(found);
        seen.insert(found->what);
        EXPECT_NE(found->what, "berries");  // none grow on the floor
        const auto* stock = c->mossTask->kind.as<MossTask::Kind::Stock>();
        ASSERT_TRUE(stock);
        EXPECT_EQ(stock->what, found->what);
        EXPECT_EQ(*c->carrying, found->what == "seeds" ? "berries" : "mushroom");
        EXPECT_EQ(c->activity, Activity::float_);
    }
    EXPECT_TRUE(seen.contains("acorn"));

    // On the porch the stock errand stores it and counts a chore.
    auto carrier = desk.standOn(1, *desk.porch(), 458);
    carrier->mossTask = MossTask{MossTask::Kind::Stock{"acorn"}, true, 0, w.clock};
    carrier->carrying = "mushroom";
    w.pantry = 6;
    w.stockDecide(*carrier, *carrier->mossTask, "acorn", *desk.porch());
    EXPECT_EQ(w.pantry, 6);
    EXPECT_EQ(w.homeCare, 1);
    EXPECT_FALSE(carrier->mossTask);
    EXPECT_EQ(w.drainHomeEvents(), (std::vector<HomeEvent>{HomeEvent::Stocked{{466, 698}, 1, "acorn"}}));
}

TEST(Pantry, AFullPantryEndsTheSearchWithAReaction)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    const Surface floor = pantryFloor(w);
    auto c = desk.standOn(1, floor, 420);
    c->mossTask = MossTask{MossTask::Kind::Forage{420}, true, 0, 0};
    w.pantry = 6;
    w.forageDecide(*c, *c->mossTask, 420, floor);
    EXPECT_FALSE(c->mossTask);
    EXPECT_EQ(c->activity, Activity::react);
    EXPECT_TRUE(w.drainHomeEvents().empty());
}

TEST(Pantry, ASupperFromAnEmptyPantryStillEats)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    const Surface porch = *desk.porch();
    auto c = desk.standOn(1, porch, 432);
    c->energy = 0.5;
    c->mossTask = MossTask{MossTask::Kind::Supper{432}, false, 0, 0};
    w.pantry = 0;
    w.supperDecide(*c, *c->mossTask, 432, porch);
    EXPECT_TRUE(c->mossTask->acting);
    EXPECT_EQ(w.pantry, 0);
    EXPECT_EQ(c->activity, Activity::work);
    EXPECT_EQ(c->facing, 1);
    EXPECT_EQ(w.drainHomeEvents(), (std::vector<HomeEvent>{HomeEvent::Supper{{432, 708}, 1}}));
    w.supperDecide(*c, *c->mossTask, 432, porch);
    EXPECT_FALSE(c->mossTask);
    EXPECT_DOUBLE_EQ(c->energy, 0.8);
    EXPECT_EQ(c->idleVariant, "look");

    // Off the porch the supper ends at once.
    c->mossTask = MossTask{MossTask::Kind::Supper{432}, false, 0, 0};
    w.supperDecide(*c, *c->mossTask, 432, pantryFloor(w));
    EXPECT_FALSE(c->mossTask);
    EXPECT_EQ(c->timer, 0.5);
}
