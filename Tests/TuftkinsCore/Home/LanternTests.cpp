#include "HomeDesk.h"

#include <gtest/gtest.h>

namespace {

constexpr double lanternDay = 19675.0 * 86400;  // midnight UTC; the tests keep the zone at UTC

struct LanternDesk {
    World world{7};
    LanternDesk(std::vector<WindowInfo> windows = {window(1, {100, 100, 600, 300})})
    {
        world.setEnvironment({screen0}, windows, {std::nullopt});
        world.mossMinutes = 30;
    }
    void at(double hour, bool night)
    {
        world.wallClock = lanternDay + hour * 3600;
        world.isNight = night;
    }
    Surface top(std::int64_t window) const
    {
        for (const Surface& s : world.surfaces)
            if (s.kind == Surface::Kind::windowTop && s.ownerID == window)
                return s;
        return {};
    }
    std::shared_ptr<Creature> onTop(std::int64_t id, std::int64_t window, double x)
    {
        auto c = addIdleCreature(world, id, {x, top(window).y});
        c->groundOwner = window;
        return c;
    }
};

}  // namespace

TEST(MossLanterns, LitAtNightDarkByDayGoneAtNoonOrWithTheirWindow)
{
    LanternDesk d;
    World& w = d.world;
    w.mossLanterns = {MossLantern{1, 1, 50, true}, MossLantern{2, 1, 300, true}};
    d.at(10, false);
    w.updateLanterns();
    ASSERT_EQ(w.mossLanterns.size(), 2u);
    EXPECT_FALSE(w.mossLanterns[0].lit);
    d.at(20, true);
    w.updateLanterns();
    EXPECT_TRUE(w.mossLanterns[1].lit);
    d.at(12, false);
    w.updateLanterns();
    EXPECT_TRUE(w.mossLanterns.empty());

    w.mossLanterns = {MossLantern{3, 1, 50, true}};
    d.at(22, true);
    w.setEnvironment({screen0}, {}, {std::nullopt});
    w.updateLanterns();
    EXPECT_TRUE(w.mossLanterns.empty());
}

TEST(MossLanterns, PlacesKeepApartOnTheSameTopOnly)
{
    LanternDesk d({window(1, {100, 100, 600, 300}), window(2, {0, 500, 79, 100})});
    World& w = d.world;
    EXPECT_FALSE(w.lanternPlace(d.top(2), 40));  // 79 points wide

    const Surface top = d.top(1);
    for (int i = 0; i < 200; ++i) {
        const auto x = w.lanternPlace(top, 400);
        ASSERT_TRUE(x);
        EXPECT_GE(*x, top.minX + 24);
        EXPECT_LE(*x, top.maxX - 24);
    }
    // A lantern 100 points away at the same height blocks that place; the
    // placement never returns a spot within 110 points of it.
    w.mossLanterns = {MossLantern{1, 1, 300, true}};  // at x 400
    for (int i = 0; i < 200; ++i)
        if (const auto x = w.lanternPlace(top, 400)) {
            EXPECT_GE(std::abs(*x - 400), 110);
        }
    // One hanging on a window top at another height does not count.
    LanternDesk two({window(1, {100, 100, 600, 300}), window(3, {100, 100, 600, 303})});
    two.world.mossLanterns = {MossLantern{1, 3, 300, true}};
    EXPECT_TRUE(two.world.lanternPlace(two.top(1), 400));
}

TEST(MossLanterns, EveningsOfferHangingUpToFive)
{
    LanternDesk d;
    World& w = d.world;
    d.at(19, true);
    auto c = d.onTop(1, 1, 400);
    auto offers = homeOffers([&](const Brain::Add& add) { w.lanternChoices(*c, add); });
    ASSERT_TRUE(findOffer(offers, "hangLantern"));
    EXPECT_EQ(findOffer(offers, "hangLantern")->weight, 2.6);
    findOffer(offers, "hangLantern")->start();
    EXPECT_EQ(c->carrying, "lantern");
    const auto* k = c->mossTask->kind.as<MossTask::Kind::Lantern>();
    ASSERT_TRUE(k);

    // The errand hangs it: walk beside the spot, crouch, hang.
    const double x = 100 + k->offset;
    c->pos.x = x - 10;
    w.lanternDecide(*c, *c->mossTask, 1, k->offset, d.top(1));
    w.lanternDecide(*c, *c->mossTask, 1, k->offset, d.top(1));
    ASSERT_EQ(w.mossLanterns.size(), 1u);
    EXPECT_EQ(w.mossLanterns[0], (MossLantern{1, 1, k->offset, true}));
    EXPECT_EQ(w.drainHomeEvents(), (std::vector<HomeEvent>{HomeEvent::LanternHung{{x, 414}, 1}}));

    // Five hang: no more is offered, and an errand under way hangs none.
    for (int i = 2; i <= 5; ++i)
        w.mossLanterns.push_back(MossLantern{i, 1, 0, true});
    w.clock = 1000;
    EXPECT_FALSE(findOffer(homeOffers([&](const Brain::Add& add) { w.lanternChoices(*c, add); }), "hangLantern"));
    c->mossTask = MossTask{MossTask::Kind::Lantern{1, 50}, true, 0, w.clock};
    w.lanternDecide(*c, *c->mossTask, 1, 50, d.top(1));
    EXPECT_EQ(w.mossLanterns.size(), 5u);
    EXPECT_EQ(c->timer, 0.4);
}

TEST(MossLanterns, MorningsOfferTakingTheFirstLanternOfTheWindow)
{
    LanternDesk d;
    World& w = d.world;
    w.mossLanterns = {MossLantern{4, 1, 250, true}, MossLantern{5, 1, 500, true}};
    auto c = d.onTop(1, 1, 300);
    struct Case {
        double hour;
        bool night;
        bool offered;
    };
    for (const Case k :
         {Case{6, false, true}, Case{11.99, false, true}, Case{12, false, false}, Case{7, true, false}}) {
        d.at(k.hour, k.night);
        const auto offers = homeOffers([&](const Brain::Add& add) { w.lanternChoices(*c, add); });
        EXPECT_EQ(findOffer(offers, "takeLantern") != nullptr, k.offered) << k.hour;
    }
    d.at(8, false);
    findOffer(homeOffers([&](const Brain::Add& add) { w.lanternChoices(*c, add); }), "takeLantern")->start();
    EXPECT_EQ(c->mossTask->kind, MossTask::Kind{MossTask::Kind::Unlantern{4}});
    auto second = d.onTop(2, 1, 320);
    EXPECT_FALSE(findOffer(homeOffers([&](const Brain::Add& add) { w.lanternChoices(*second, add); }), "takeLantern"));

    c->pos.x = 340;
    w.unlanternDecide(*c, *c->mossTask, 4, d.top(1));
    w.unlanternDecide(*c, *c->mossTask, 4, d.top(1));
    EXPECT_EQ(w.mossLanterns, (std::vector<MossLantern>{MossLantern{5, 1, 500, true}}));
    EXPECT_EQ(w.drainHomeEvents(), (std::vector<HomeEvent>{HomeEvent::LanternTaken{{350, 410}, 1}}));
}

TEST(MossLanterns, TheCommandSendsAFreeCreatureOnAWindowTopAnyTime)
{
    LanternDesk d;
    World& w = d.world;
    d.at(10, false);
    auto floor = addIdleCreature(w, 1, {900, 0});
    floor->groundOwner = -1;
    EXPECT_FALSE(w.hangLanternNow());
    auto c = d.onTop(2, 1, 400);
    EXPECT_TRUE(w.hangLanternNow());
    EXPECT_EQ(c->carrying, "lantern");
    EXPECT_TRUE(c->mossTask->kind.as<MossTask::Kind::Lantern>());
}
