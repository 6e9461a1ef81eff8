// The office's roof and board in the creatures' world.

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::int64_t roofOwner = World::officeRoofOwner;
constexpr std::int64_t boardOwner = World::officeBoardOwner;

Surface officeSurface(std::int64_t owner, double y, double minX, double maxX)
{
    return Surface{owner, Surface::Kind::shelf, y, minX, maxX};
}

struct OfficeDesk {
    World world{11};
    explicit OfficeDesk(Rect screen = screen0) { world.setEnvironment({screen}, {}, {std::nullopt}); }

    double floorY() const
    {
        for (const Surface& s : world.surfaces)
            if (s.kind == Surface::Kind::floor)
                return s.y;
        return 0;
    }
    Creature& standing(std::int64_t id, double x, double y, std::int64_t owner)
    {
        auto c = addIdleCreature(world, id, {x, y});
        c->groundOwner = owner;
        return *c;
    }
    Creature& onFloor(std::int64_t id, double x) { return standing(id, x, floorY(), OwnerRange::screenFloor.owner(0)); }
    std::vector<std::string> offered(Creature& c, void (World::*choices)(Creature&, const Brain::Add&))
    {
        std::vector<std::string> names;
        (world.*choices)(c, [&](std::string_view name, double, std::function<void()>) { names.emplace_back(name); });
        return names;
    }
};

}  // namespace

TEST(OfficeRoofs, MovingTheRoofCarriesWhoStandsOnIt)
{
    OfficeDesk d;
    d.world.setOfficeRoofs({officeSurface(roofOwner, 300, 200, 400), officeSurface(boardOwner, 250, 500, 600)});
    Creature& middle = d.standing(1, 300, 300, roofOwner);
    Creature& aloft = d.standing(2, 350, 340, roofOwner);
    aloft.activity = Activity::airborne;
    Creature& onBoard = d.standing(3, 550, 250, boardOwner);

    d.world.setOfficeRoofs(d.world.officeRoofs);
    EXPECT_EQ(middle.pos, (Vec2{300, 300}));

    d.world.setOfficeRoofs({officeSurface(roofOwner, 340, 300, 500), officeSurface(boardOwner, 250, 500, 600)});
    EXPECT_EQ(middle.pos, (Vec2{400, 340}));
    EXPECT_EQ(aloft.pos, (Vec2{350, 340}));
    EXPECT_EQ(onBoard.pos, (Vec2{550, 250}));
    EXPECT_EQ(d.world.onOffice(), (std::vector<Creature*>{&middle, &onBoard}));
    // The walkable surfaces follow.
    EXPECT_NE(std::find(d.world.surfaces.begin(), d.world.surfaces.end(), officeSurface(roofOwner, 340, 300, 500)),
              d.world.surfaces.end());
}

TEST(OfficeRoofs, FromARoofOfNoWidthACreatureLandsInTheMiddle)
{
    OfficeDesk d;
    d.world.setOfficeRoofs({officeSurface(roofOwner, 300, 200, 200)});
    Creature& c = d.standing(1, 200, 300, roofOwner);
    d.world.setOfficeRoofs({officeSurface(roofOwner, 310, 100, 300)});
    EXPECT_EQ(c.pos, (Vec2{200, 310}));
}

TEST(OfficeRoofs, JumpOntoTheRoofLandsInsideIt)
{
    OfficeDesk d;
    const double floor = d.floorY();
    d.world.setOfficeRoofs({officeSurface(roofOwner, floor + 150, 300, 500)});
    Creature& c = d.onFloor(1, 290);  // 10 pt left of the roof's left end
    const auto launch = d.world.officeVisit(c);
    ASSERT_TRUE(launch);
    const double g = d.world.gravity;
    const double rise = 150;
    EXPECT_DOUBLE_EQ(launch->y, std::sqrt(2 * g * (rise + 40)));
    const double down = (launch->y + std::sqrt(launch->y * launch->y - 2 * g * rise)) / g;
    EXPECT_NEAR(c.pos.x + launch->x * down, 314, 1e-9);
    // The peak is 40 pt above the roof.
    EXPECT_NEAR(launch->y * launch->y / (2 * g), rise + 40, 1e-9);
}

TEST(OfficeRoofs, NoJumpWhenTheRoofIsOutOfReach)
{
    OfficeDesk d;
    const double floor = d.floorY();
    d.world.setOfficeRoofs({officeSurface(roofOwner, floor + 20, 300, 500)});
    EXPECT_FALSE(d.world.officeVisit(d.onFloor(1, 400)));  // a rise of exactly 20

    d.world.setOfficeRoofs({officeSurface(roofOwner, floor + 150, 500, 700)});
    EXPECT_TRUE(d.world.officeVisit(d.onFloor(2, 600 - 419)));
    EXPECT_FALSE(d.world.officeVisit(d.onFloor(3, 600 - 420)));
    Creature& aloft = d.onFloor(4, 600);
    aloft.activity = Activity::airborne;
    EXPECT_FALSE(d.world.officeVisit(aloft));

    // From a window top: only the floor jumps up to the roof.
    OfficeDesk w;
    w.world.setEnvironment({screen0}, {window(7, Rect{350, 0, 200, 100})}, {std::nullopt});
    w.world.setOfficeRoofs({officeSurface(roofOwner, 250, 300, 500)});
    const auto top = std::find_if(w.world.surfaces.begin(), w.world.surfaces.end(),
                                  [](const Surface& s) { return s.ownerID == 7; });
    ASSERT_NE(top, w.world.surfaces.end());
    EXPECT_FALSE(w.world.officeVisit(w.standing(1, 400, top->y, 7)));
}

TEST(OfficeRoofs, RoofChoicesOnlyUpThere)
{
    OfficeDesk d;
    d.world.setOfficeRoofs({officeSurface(roofOwner, 300, 200, 400), officeSurface(boardOwner, 200, 600, 700)});
    Creature& up = d.standing(1, 300, 300, roofOwner);
    const std::vector<std::string> onRoof{"watchTheTrack", "roofStroll", "roofNap"};
    EXPECT_EQ(d.offered(up, &World::officeRoofChoices), onRoof);
    EXPECT_EQ(d.offered(d.standing(2, 650, 200, boardOwner), &World::officeRoofChoices), onRoof);
    EXPECT_TRUE(d.offered(d.onFloor(3, 100), &World::officeRoofChoices).empty());

    const auto before = d.world.rng;
    std::function<void()> watch;
    d.world.officeRoofChoices(up, [&](std::string_view name, double weight, std::function<void()> start) {
        if (name == "watchTheTrack") {
            EXPECT_EQ(weight, 2.4);
            watch = std::move(start);
        }
    });
    EXPECT_EQ(d.world.rng, before);  // offering draws nothing
    up.activity = Activity::walk;
    watch();
    EXPECT_EQ(up.activity, Activity::idle);
    EXPECT_GE(up.timer, 3);
    EXPECT_LE(up.timer, 7);
    EXPECT_EQ(up.animTime, 0);
}

TEST(OfficeRoofs, FloatingOverIsOfferedFromHighPlacesWhileNobodyIsUp)
{
    OfficeDesk d;
    d.world.setEnvironment({screen0}, {window(7, Rect{600, 0, 200, 100})}, {std::nullopt});
    const auto top = std::find_if(d.world.surfaces.begin(), d.world.surfaces.end(),
                                  [](const Surface& s) { return s.ownerID == 7; });
    ASSERT_NE(top, d.world.surfaces.end());
    Creature& onWindow = d.standing(1, 700, top->y, 7);
    EXPECT_TRUE(d.offered(onWindow, &World::officeFloatChoice).empty());  // no roof yet

    d.world.setOfficeRoofs({officeSurface(roofOwner, 300, 200, 400), officeSurface(boardOwner, 200, 450, 550)});
    EXPECT_EQ(d.offered(onWindow, &World::officeFloatChoice), std::vector<std::string>{"floatToOffice"});
    EXPECT_TRUE(d.offered(d.onFloor(2, 100), &World::officeFloatChoice).empty());

    Creature& onBoard = d.standing(3, 500, 200, boardOwner);
    EXPECT_TRUE(d.offered(onWindow, &World::officeFloatChoice).empty());
    onBoard.activity = Activity::fly;
    EXPECT_EQ(d.offered(onWindow, &World::officeFloatChoice), std::vector<std::string>{"floatToOffice"});
}

TEST(OfficeRoofs, FloatToOfficeTakesTheNearestFreeCreature)
{
    OfficeDesk d;
    EXPECT_FALSE(d.world.floatToOffice(nullptr));  // no roof
    d.world.setOfficeRoofs({officeSurface(roofOwner, 300, 200, 400)});
    const auto before = d.world.rng;
    EXPECT_FALSE(d.world.floatToOffice(nullptr));  // nobody to send
    EXPECT_EQ(d.world.rng, before);

    Creature& far = d.onFloor(1, 900);
    Creature& asleep = d.onFloor(2, 300);
    asleep.activity = Activity::sleep;
    Creature& near = d.onFloor(3, 250);
    Creature& alsoNear = d.onFloor(4, 350);
    EXPECT_EQ(d.world.floatToOffice(nullptr), 3);
    EXPECT_EQ(near.activity, Activity::float_);
    EXPECT_EQ(near.ride, Ride::leaf);
    ASSERT_TRUE(near.floatTarget);
    EXPECT_GE(near.floatTarget->x, 220);
    EXPECT_LE(near.floatTarget->x, 380);
    EXPECT_EQ(near.floatTarget->y, 300);
    EXPECT_EQ(far.activity, Activity::idle);
    EXPECT_EQ(alsoNear.activity, Activity::idle);
    EXPECT_EQ(d.world.floatToOffice(&far), 1);
}

TEST(OfficeRoofs, CheerLeavesSleepersAndWorkersAlone)
{
    OfficeDesk d;
    d.world.setOfficeRoofs({officeSurface(roofOwner, 300, 200, 400)});
    Creature& fan = d.standing(1, 250, 300, roofOwner);
    Creature& sleeper = d.standing(2, 300, 300, roofOwner);
    sleeper.activity = Activity::sleep;
    Creature& worker = d.standing(3, 350, 300, roofOwner);
    worker.job = Job{};
    Creature& below = d.onFloor(4, 100);
    d.world.officeCheer();
    EXPECT_EQ(fan.activity, Activity::dance);
    EXPECT_EQ(fan.timer, 1.6);
    EXPECT_EQ(sleeper.activity, Activity::sleep);
    EXPECT_EQ(worker.activity, Activity::idle);
    EXPECT_EQ(below.activity, Activity::idle);
}

TEST(OfficeRoofs, MessengerWalksToTheNearerSideOfItsScreen)
{
    for (const auto& [x, target] : {std::pair{400.0, 28.0}, std::pair{1000.0, 1412.0}}) {
        SCOPED_TRACE(x);
        OfficeDesk d(Rect{0, 0, 1440, 900});
        Creature& c = d.onFloor(1, x);
        c.friendID = 9;
        c.peekX = 3;
        d.world.events.clear();
        EXPECT_EQ(d.world.officeMessenger(), 1);
        EXPECT_EQ(c.targetX, target);
        EXPECT_EQ(c.facing, target > x ? 1 : -1);
        EXPECT_EQ(c.activity, Activity::walk);
        EXPECT_EQ(c.timer, 20);
        EXPECT_FALSE(c.friendID);
        EXPECT_FALSE(c.peekX);
        EXPECT_EQ(d.world.events, std::vector<WorldEvent>{WorldEvent::Alert{1}});
    }
}

TEST(OfficeRoofs, NoMessengerWithoutACreature)
{
    OfficeDesk d;
    d.world.events.clear();
    EXPECT_FALSE(d.world.officeMessenger());
    EXPECT_TRUE(d.world.events.empty());
}
