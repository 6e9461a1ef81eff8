#include "Control/ControlDispatcher.h"

#include "FakeControlHost.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const ControlReply gardenOk{200, R"({"ok":true})"};

ControlReply gardenRefusal(const std::string& error)
{
    return {409, R"({"ok":false,"error":")" + error + R"("})"};
}

}  // namespace

struct GardenCommand : ::testing::Test {
    FakeControlHost host;
    ControlDispatcher dispatcher{host};

    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }

    // One 1440 x 900 screen with a wide window (x 200 to 800, top 600).
    void desk(bool withWindow = true)
    {
        std::vector<WindowInfo> windows;
        if (withWindow)
            windows.push_back(WindowInfo{1, {200, 500, 600, 100}, {}, {}, false});
        host.model.setEnvironment({{0, 0, 1440, 900}}, windows, {std::nullopt});
    }

    Creature& standing(double x)
    {
        auto c = std::make_shared<Creature>(static_cast<std::int64_t>(host.model.creatures.size()) + 1,
                                            TestSpecies::basic(), Vec2{x, 0});
        c->activity = Activity::idle;
        c->groundOwner = -1;
        host.model.creatures.push_back(c);
        return *c;
    }
};

TEST_F(GardenCommand, MossReportsAndSetsItsMinutes)
{
    host.model.mossMinutes = 45.9;
    host.model.mossCare = 0.876;
    struct Row {
        const char* minutes;  // none: the parameter is left out
        const char* body;
        int saves;
    };
    const Row rows[] = {
        {nullptr, R"({"ok":true,"minutes":45,"care":87})", 0}, {"999", R"({"ok":true,"minutes":300,"care":87})", 1},
        {"-5", R"({"ok":true,"minutes":0,"care":87})", 1},     {"120.75", R"({"ok":true,"minutes":120,"care":87})", 1},
        {"lots", R"({"ok":true,"minutes":120,"care":87})", 0}, {"nan", R"({"ok":true,"minutes":120,"care":87})", 0},
    };
    for (const Row& row : rows) {
        host.mossSaves = 0;
        host.rates.clear();
        ControlQuery query;
        if (row.minutes)
            query["minutes"] = row.minutes;
        EXPECT_EQ(post("moss", query), (ControlReply{200, row.body})) << (row.minutes ? row.minutes : "none");
        EXPECT_EQ(host.mossSaves, row.saves) << (row.minutes ? row.minutes : "none");
        EXPECT_EQ(host.rates, std::vector<double>{60});
    }
    EXPECT_EQ(host.model.mossMinutes, 120.75);
}

TEST_F(GardenCommand, MossWithAnActivityIgnoresTheMinutes)
{
    desk();
    host.model.mossMinutes = 10;
    const auto reply = post("moss", {{"do", "climb"}, {"minutes", "200"}});
    EXPECT_EQ(reply, gardenRefusal("nobody free near a vine to climb (vines need 40+ minutes of moss)"));
    EXPECT_EQ(host.model.mossMinutes, 10);
    EXPECT_EQ(host.mossSaves, 0);
    EXPECT_TRUE(host.rates.empty());
}

// A fresh troupe on the floor, with no moss grown yet: each refusal names
// what that activity lacks.
TEST_F(GardenCommand, AMossActivityThatDoesNotStartSaysWhatItNeeds)
{
    desk();
    standing(900);
    const std::pair<const char*, const char*> rows[] = {
        {"plant", "nobody free on a window top to plant moss (the floor needs 15+ minutes of moss)"},
        {"plantMoss", "nobody free on a window top to plant moss (the floor needs 15+ minutes of moss)"},
        {"climb", "nobody free near a vine to climb (vines need 40+ minutes of moss)"},
        {"pad", "nobody free near a screen-edge vine to weave a pad on (vines need 40+ minutes of moss)"},
        {"bogus", "no moss activity called bogus: plant, climb or pad"},
    };
    for (const auto& [activity, error] : rows)
        EXPECT_EQ(post("moss", {{"do", activity}}), gardenRefusal(error)) << activity;
    EXPECT_TRUE(host.model.creatures.front()->mossTask == std::nullopt);
    host.model.mossCare = 0.2;
    EXPECT_EQ(post("moss", {{"do", "plant"}}), gardenRefusal("the moss is too thirsty to spread: water it first"));
    host.model.creatures.front()->activity = Activity::airborne;
    EXPECT_EQ(post("moss", {{"do", "plant"}}),
              gardenRefusal("nobody is free on the ground to plant moss right now"));
}

TEST_F(GardenCommand, SproutGrowsARipeSproutOfTheNamedKind)
{
    EXPECT_EQ(post("sprout"), gardenRefusal("no window top to grow on"));

    desk();
    EXPECT_EQ(post("sprout", {{"kind", "mushroom"}}), gardenOk);
    ASSERT_EQ(host.model.sprouts.size(), 1u);
    EXPECT_EQ(host.model.sprouts[0].kind, MossSprout::Kind::mushroom);
    EXPECT_TRUE(host.model.sprouts[0].ripe());
    EXPECT_EQ(host.rates, std::vector<double>{60});

    // A name in the wrong case is no kind: the world picks one it grows by itself.
    EXPECT_EQ(post("sprout", {{"kind", "FriendBloom"}}), gardenOk);
    EXPECT_NE(host.model.sprouts[1].kind, MossSprout::Kind::friendBloom);
    EXPECT_EQ(post("sprout", {{"kind", "friendBloom"}}), gardenOk);
    EXPECT_EQ(host.model.sprouts[2].kind, MossSprout::Kind::friendBloom);
}

TEST_F(GardenCommand, FriendSeedGrowsAPaleBlueBloom)
{
    desk(false);
    EXPECT_EQ(post("friendseed"), gardenRefusal("no window top to grow on"));
    desk();
    EXPECT_EQ(post("friendseed"), gardenOk);
    ASSERT_EQ(host.model.sprouts.size(), 1u);
    EXPECT_EQ(host.model.sprouts[0].tint, 0x8FD3FFu);
    EXPECT_EQ(host.model.drainGardenEvents(), std::vector<GardenEvent>{GardenEvent::FriendSeed{std::nullopt}});
}

TEST_F(GardenCommand, PicnicAndBlanketNeedSomeoneFree)
{
    desk();
    EXPECT_EQ(post("picnic"), gardenRefusal("no one free for a picnic"));
    EXPECT_EQ(post("blanket"), gardenRefusal("no one free"));
    EXPECT_TRUE(host.rates.empty());

    Creature& a = standing(400);
    Creature& b = standing(1000);
    EXPECT_EQ(post("picnic"), gardenOk);
    EXPECT_TRUE(host.model.picnic);
    EXPECT_EQ(post("picnic"), gardenRefusal("no one free for a picnic"));  // one is laid out already

    // The blanket goes toward the pointer, carried by whoever is nearest.
    a.mossTask.reset();
    b.mossTask.reset();
    host.model.cursor = Vec2{900, 300};
    EXPECT_EQ(post("blanket"), gardenOk);
    ASSERT_TRUE(b.mossTask);
    EXPECT_EQ(b.mossTask->kind, MossTask::Kind(MossTask::Kind::Blanket{900}));
    EXPECT_EQ(host.rates, (std::vector<double>{60, 60}));
}

TEST_F(GardenCommand, StretchAlwaysSucceeds)
{
    EXPECT_EQ(post("stretch"), gardenOk);
    EXPECT_EQ(host.model.drainGardenEvents(), std::vector<GardenEvent>{GardenEvent::StretchBreak{{}}});
    EXPECT_EQ(host.rates, std::vector<double>{60});
}
