#include "HomeDesk.h"

#include <gtest/gtest.h>

namespace {

// A window whose top lies `below` points under the porch (y 708), spanning x.
WindowInfo basketWindow(std::int64_t id, double below, double minX, double maxX)
{
    const double top = 708 - below;
    return window(id, {minX, 100, maxX - minX, top - 100});
}

}  // namespace

TEST(BasketLift, TheLandingIsTheHighestTopBetween60And420PointsDown)
{
    struct Case {
        std::vector<WindowInfo> windows;
        std::optional<std::int64_t> landing;
    };
    // The basket line of the 70-point porch is at 438.5: a landing spans 426.5 to 450.5.
    const Case cases[] = {
        {{basketWindow(1, 60, 300, 600)}, std::nullopt},
        {{basketWindow(1, 59.5 + 1, 300, 600)}, 1},
        {{basketWindow(1, 420, 300, 600)}, 1},
        {{basketWindow(1, 420.5, 300, 600)}, std::nullopt},
        {{basketWindow(1, 100, 300, 450)}, std::nullopt},  // holds bx - 12 only
        {{basketWindow(1, 100, 426.5, 700)}, 1},
        {{basketWindow(1, 300, 300, 600), basketWindow(2, 100, 380, 500)}, 2},
    };
    for (const Case& c : cases) {
        HomeDesk desk(true, c.windows);
        HOME_NEEDS_PORCH(desk);
        EXPECT_EQ(*desk.world.basketX(), 438.5);
        const auto landing = desk.world.basketLanding();
        EXPECT_EQ(landing ? std::optional(landing->ownerID) : std::nullopt, c.landing)
            << c.windows.front().frame.y + c.windows.front().frame.h;
    }
}

TEST(BasketLift, AnUpTripFetchesBoardsRidesAndComesToRest)
{
    HomeDesk desk(true, {basketWindow(1, 300, 300, 600)});
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    const Surface landing = *w.basketLanding();
    auto c = desk.standOn(1, landing, 520);
    w.startBasket(*c, true, landing);
    EXPECT_EQ(w.basket->phase, HomeBasket::Phase::fetching);
    EXPECT_EQ(c->activity, Activity::walk);
    EXPECT_EQ(c->targetX, 438.5);
    EXPECT_EQ(c->groveTask, GroveVisit{GroveVisit::Basket{}});
    EXPECT_EQ(w.drainHomeEvents(), (std::vector<HomeEvent>{HomeEvent::BasketCalled{1}}));

    // 300 - 14 points down at 69 points a second.
    int steps = 0;
    while (w.basket->phase == HomeBasket::Phase::fetching && steps < 1000) {
        w.clock += 0.05;
        w.updateBasket(0.05);
        ++steps;
    }
    EXPECT_EQ(steps, 83);  // ceil(286 / 69 / 0.05)
    EXPECT_EQ(w.basket->y, landing.y);

    // A rider still walking beside the basket is not taken aboard.
    c->pos.x = 440;
    w.clock += 0.05;
    w.updateBasket(0.05);
    EXPECT_EQ(w.basket->phase, HomeBasket::Phase::waiting);
    c->activity = Activity::idle;
    w.clock += 0.05;
    w.updateBasket(0.05);
    EXPECT_EQ(w.basket->phase, HomeBasket::Phase::riding);
    EXPECT_TRUE(c->inBasket());

    for (int i = 0; i < 400 && w.basket && w.basket->phase == HomeBasket::Phase::riding; ++i) {
        w.clock += 0.05;
        w.updateBasket(0.05);
        if (w.basket && w.basket->phase == HomeBasket::Phase::riding) {
            EXPECT_EQ(c->pos.x, 438.5);
        }
    }
    EXPECT_EQ(c->pos, (Vec2{448.5, 708}));
    EXPECT_EQ(c->groundOwner, OwnerRange::notchPorch);
    EXPECT_FALSE(c->basketRide);
    EXPECT_FALSE(c->groveTask);
    const auto events = w.drainHomeEvents();
    EXPECT_EQ(events.back(), (HomeEvent{HomeEvent::BasketArrived{{438.5, 708}, 1, true}}));
    ASSERT_TRUE(w.basket);
    w.updateBasket(0.05);
    EXPECT_FALSE(w.basket);  // at the porch already: at rest
}

TEST(BasketLift, ADownTripWaitsAtThePorchAndLandsOnTheLine)
{
    HomeDesk desk(true, {basketWindow(1, 100, 300, 600)});
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    const Surface landing = *w.basketLanding();
    auto c = desk.standOn(1, *desk.porch(), 438);
    w.startBasket(*c, false, landing);
    EXPECT_EQ(w.basket->phase, HomeBasket::Phase::waiting);
    EXPECT_EQ(w.basket->waitedSince, w.clock);
    c->activity = Activity::idle;
    for (int i = 0; i < 200 && w.basket && w.basket->phase != HomeBasket::Phase::returning; ++i) {
        w.clock += 0.05;
        w.updateBasket(0.05);
    }
    EXPECT_EQ(c->pos, (Vec2{438.5, landing.y}));
    EXPECT_EQ(c->groundOwner, landing.ownerID);
}

TEST(BasketLift, ALateRiderSendsTheBasketBackEmpty)
{
    HomeDesk desk(true, {basketWindow(1, 100, 300, 600)});
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    auto c = desk.standOn(1, *desk.porch(), 405);
    w.startBasket(*c, false, *w.basketLanding());
    w.clock += 20.1;
    w.updateBasket(0.05);
    EXPECT_EQ(w.basket->phase, HomeBasket::Phase::returning);
    EXPECT_FALSE(c->groveTask);
}

TEST(BasketLift, ChoicesNeedARestingBasketAndAReachableLine)
{
    HomeDesk desk(true, {basketWindow(1, 100, 0, 1000)});
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    w.clock = 50;
    const Surface landing = *w.basketLanding();
    auto near = desk.standOn(1, landing, 938);  // 499.5 from the line
    auto far = desk.standOn(2, landing, 938.5);
    auto offers = homeOffers([&](const Brain::Add& add) { w.homesteadChoices(*near, add); });
    ASSERT_TRUE(findOffer(offers, "basketUp"));
    EXPECT_EQ(findOffer(offers, "basketUp")->weight, 0.7);
    EXPECT_FALSE(findOffer(homeOffers([&](const Brain::Add& add) { w.homesteadChoices(*far, add); }), "basketUp"));
    auto porchSitter = desk.standOn(3, *desk.porch(), 420);
    EXPECT_EQ(findOffer(homeOffers([&](const Brain::Add& add) { w.homesteadChoices(*porchSitter, add); }), "basketDown")
                  ->weight,
              0.8);
    w.nextBasketAt = 51;
    EXPECT_TRUE(homeOffers([&](const Brain::Add& add) { w.homesteadChoices(*near, add); }).empty());
}

TEST(RainBarrel, FillsWithRainAndDewAndSaysOnceWhenFull)
{
    World w(1);
    w.utcOffset = 0;
    w.wallClock = 19675.0 * 86400 + 6 * 3600;  // 06:00
    w.liveWeather = LocalWeather{Sky::rain, 0, 10, ""};
    w.rainBarrel = 0.5;
    w.updateBarrel(1);
    EXPECT_DOUBLE_EQ(w.rainBarrel, 0.5 + 1.0 / 800 + 1.0 / 9000);
    w.wallClock += 4 * 3600;  // 10:00, drizzle
    w.liveWeather = LocalWeather{Sky::drizzle, 0, 10, ""};
    w.rainBarrel = 0.5;
    w.updateBarrel(1);
    EXPECT_DOUBLE_EQ(w.rainBarrel, 0.5 + 1.0 / 1500);

    w.rainBarrel = 0.9995;
    w.liveWeather = LocalWeather{Sky::rain, 0, 10, ""};
    for (int i = 0; i < 100; ++i)
        w.updateBarrel(0.05);
    EXPECT_EQ(w.rainBarrel, 1);
    EXPECT_EQ(w.drainHomeEvents(), (std::vector<HomeEvent>{HomeEvent::BarrelFull{{0, 0}}}));
}

TEST(RainBarrel, FetchingDrawsAFifthOrNothingFromAnAlmostEmptyBarrel)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    const Surface porch = *desk.porch();
    for (const auto& [level, drawn] : {std::pair{0.15, true}, std::pair{0.09, false}}) {
        auto c = desk.standOn(static_cast<std::int64_t>(level * 100), porch, 426);
        c->mossTask = MossTask{MossTask::Kind::FetchWater{}, true, 0, w.clock};
        w.rainBarrel = level;
        w.fetchWaterDecide(*c, *c->mossTask, porch);
        EXPECT_FALSE(c->mossTask);
        EXPECT_EQ(c->hasRainwater, drawn);
        EXPECT_EQ(w.rainBarrel, drawn ? 0.0 : level);
        EXPECT_EQ(w.drainHomeEvents().size(), drawn ? 1u : 0u);
        // No landing below: it drifts down.
        if (drawn) {
            EXPECT_TRUE(c->driftDown);
        }
    }
}

TEST(RainBarrel, ThirstyMossMakesFetchingWaterLikely)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    w.mossMinutes = 30;
    Surface floor;
    for (const Surface& s : w.builtSurfaces)
        if (s.kind == Surface::Kind::floor)
            floor = s;
    auto c = desk.standOn(1, floor, 420);
    struct Case {
        double care;
        std::optional<double> weight;
    };
    for (const Case k : {Case{0.2, 3.9}, Case{0.5, 1.1}, Case{0.85, std::nullopt}}) {
        w.mossCare = k.care;
        const auto offers = homeOffers([&](const Brain::Add& add) { w.homesteadChoices(*c, add); });
        const HomeOffer* offer = findOffer(offers, "fetchWater");
        ASSERT_EQ(offer != nullptr, k.weight.has_value()) << k.care;
        if (offer) {
            EXPECT_DOUBLE_EQ(offer->weight, *k.weight);
        }
    }
    w.mossCare = 0.2;
    w.rainBarrel = 0.19;
    EXPECT_FALSE(findOffer(homeOffers([&](const Brain::Add& add) { w.homesteadChoices(*c, add); }), "fetchWater"));
}
