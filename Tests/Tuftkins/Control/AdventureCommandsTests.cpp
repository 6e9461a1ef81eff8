// The adventure commands: chests, expeditions, carts, crossing and the
// screen link, through the dispatcher with a fake host.

#include "Control/ControlDispatcher.h"

#include "FakeControlHost.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct AdventureDispatch : ::testing::Test {
    FakeControlHost host;
    ControlDispatcher dispatcher{host};

    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }

    // One 1440 x 900 screen with the given windows (ids 1, 2, ...).
    void adventureDesk(const std::vector<Rect>& frames)
    {
        std::vector<WindowInfo> windows;
        std::int64_t id = 1;
        for (const Rect& f : frames)
            windows.push_back(WindowInfo{id++, f, {}, {}, false});
        host.model.setEnvironment({Rect{0, 0, 1440, 900}}, windows, {std::nullopt});
    }

    Creature& adventureFloorCreature(double x)
    {
        auto c = std::make_shared<Creature>(host.model.nextID++, TestSpecies::basic(), Vec2{x, 0});
        c->groundOwner = -1;
        c->activity = Activity::idle;
        c->timer = 5;
        host.model.creatures.push_back(c);
        return *c;
    }
};

ControlReply adventureRefusal(const std::string& error)
{
    return {409, R"({"ok":false,"error":")" + error + R"("})"};
}

}  // namespace

TEST_F(AdventureDispatch, ChestNeedsAHighTopAndThenSaysWhetherSomeoneSetOut)
{
    adventureDesk({Rect{600, 0, 300, 219}});
    EXPECT_EQ(post("chest"), adventureRefusal("nowhere to hide a chest: it needs a window top or ledge 220 points or "
                                              "more above the floor"));
    EXPECT_TRUE(host.rates.empty());

    // Reachable by a jump, but nobody is out: the chest stays, unclaimed.
    adventureDesk({Rect{600, 0, 300, 300}});
    EXPECT_EQ(post("chest"), (ControlReply{200, R"({"ok":true,"chest":1,"expedition":false})"}));
    EXPECT_EQ(host.rates, std::vector<double>{60});
    EXPECT_EQ(host.model.chests.size(), 1u);

    Creature& c = adventureFloorCreature(300);
    EXPECT_EQ(post("chest"), (ControlReply{200, R"({"ok":true,"chest":2,"expedition":true})"}));
    ASSERT_TRUE(c.expedition);
    EXPECT_EQ(c.expedition->goal, ExpeditionGoal(ExpeditionGoal::Treasure{2}));
}

TEST_F(AdventureDispatch, ExpeditionSetsOutForTheSummitOrSaysWhyNot)
{
    adventureDesk({Rect{600, 0, 300, 300}});
    const ControlReply refused =
        adventureRefusal("no route up: nobody free, or nothing standable high enough above them");
    EXPECT_EQ(post("expedition"), refused);

    Creature& c = adventureFloorCreature(300);
    c.job = Job{};
    EXPECT_EQ(post("expedition"), refused);
    EXPECT_TRUE(host.rates.empty());

    c.job.reset();
    EXPECT_EQ(post("expedition"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(host.rates, std::vector<double>{60});
    ASSERT_TRUE(c.expedition);
    EXPECT_EQ(c.expedition->goal, ExpeditionGoal(ExpeditionGoal::Summit{}));
}

TEST_F(AdventureDispatch, CartIsRefusedWhileRailsAreOff)
{
    adventureDesk({Rect{200, 0, 800, 300}});
    adventureFloorCreature(300);
    host.model.railsOn = false;
    EXPECT_EQ(post("cart"), adventureRefusal("rails are switched off: no rail can be laid, so no cart can run"));
    EXPECT_TRUE(host.model.rails.empty());
    for (const auto& c : host.model.creatures)
        EXPECT_FALSE(c->grapple);  // nobody is sent up to wait for a rail
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(AdventureDispatch, CrossNeedsADoorwayAndSomeoneFree)
{
    adventureDesk({});
    EXPECT_EQ(post("cross"),
              adventureRefusal("no doorway: link another screen first (tuftkin link) and open the link there"));
    host.model.setDoor(1);
    EXPECT_EQ(post("cross"), adventureRefusal("nobody free to go over right now"));
    EXPECT_TRUE(host.rates.empty());

    Creature& c = adventureFloorCreature(300);
    EXPECT_EQ(post("cross"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_TRUE(c.doorChoice);
    EXPECT_EQ(host.rates, std::vector<double>{60});
}

TEST_F(AdventureDispatch, FerryIsCalledOrSentOverAndSaysWhyNot)
{
    adventureDesk({});
    EXPECT_EQ(post("ferry"), adventureRefusal("the ferry is already out, or there's no high window to dock at"));
    EXPECT_EQ(post("ferry", {{"cross", ""}}),
              adventureRefusal("no screen linked and open (tuftkin link), or the ferry is already leaving"));
    EXPECT_TRUE(host.rates.empty());

    // A high window gives the ferry a dock.
    adventureDesk({Rect{400, 0, 500, 700}});
    EXPECT_EQ(post("ferry"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_TRUE(host.model.ferry);
    EXPECT_EQ(post("ferry"), adventureRefusal("the ferry is already out, or there's no high window to dock at"));
}

TEST_F(AdventureDispatch, LinkAndUnlinkWithoutALinkServiceAreNotAvailable)
{
    host.linkServiceMissing = true;
    const ControlReply notAvailable{501, R"({"ok":false,"error":"not available yet"})"};
    EXPECT_EQ(post("link", {{"side", "left"}, {"habitat", "desk"}}), notAvailable);
    EXPECT_EQ(post("unlink"), notAvailable);
    // Nothing was tried: no link, no door or menu change.
    EXPECT_TRUE(host.trail.empty());
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(AdventureDispatch, ALinkWhoseSecretCannotBeStoredIsRefused)
{
    host.secretStoreFails = true;
    EXPECT_EQ(post("link", {{"side", "left"}}),
              (ControlReply{500, R"({"ok":false,"error":"couldn't store the link secret"})"}));
    EXPECT_FALSE(host.link.linked);
    EXPECT_TRUE(host.trail.empty());
}

TEST_F(AdventureDispatch, LinkKeepsTheSameSideAndMakesANewLinkForTheOther)
{
    // Only exactly "left" is the left side.
    EXPECT_EQ(post("link", {{"side", "Left"}, {"habitat", "https%3A%2F%2Fevil.example%2F"}}),
              (ControlReply{200, R"({"ok":true,"url":"https://link.example/room1","side":"right"})"}));
    EXPECT_EQ(post("link"), (ControlReply{200, R"({"ok":true,"url":"https://link.example/room1","side":"right"})"}));
    EXPECT_EQ(host.linksMade, 1);
    EXPECT_EQ(post("link", {{"side", "left"}, {"habitat", ""}}),
              (ControlReply{200, R"({"ok":true,"url":"https://link.example/room2","side":"left"})"}));
    EXPECT_EQ(host.trail, (std::vector<std::string>{"link right", "door and menu", "door and menu", "link left",
                                                     "door and menu"}));

    host.trail.clear();
    EXPECT_EQ(post("unlink"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(host.trail, (std::vector<std::string>{"unlink", "door and menu"}));
    EXPECT_FALSE(host.link.linked);
    EXPECT_TRUE(host.rates.empty());
}
