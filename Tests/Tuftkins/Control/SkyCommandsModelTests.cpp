// Replies of the sky commands that reach the weather, snowman and kite models.
#include "Control/ControlDispatcher.h"

#include "FakeControlHost.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

struct SkyModelCommand : ::testing::Test {
    FakeControlHost host;
    ControlDispatcher dispatcher{host};

    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }

    std::shared_ptr<Creature> onFloor(std::int64_t id, double x)
    {
        host.model.setEnvironment({screen0}, {}, {});
        auto c = addIdleCreature(host.model, id, {x, 0});
        c->groundOwner = -1;
        return c;
    }
};

}  // namespace

TEST_F(SkyModelCommand, WeatherSkyPreviewsForTwoMinutes)
{
    struct Case {
        std::string sky;
        std::string body;
    };
    const Case cases[] = {
        {"storm", R"({"ok":true,"sky":"storm","wind_kmh":30,"snow":0,"snowmen":0,"place":""})"},
        // A snow preview lays deep snow at once; it lies on under the next skies.
        {"snow", R"({"ok":true,"sky":"snow","wind_kmh":8,"snow":75,"snowmen":0,"place":""})"},
        {"wind", R"({"ok":true,"sky":"clear","wind_kmh":35,"snow":75,"snowmen":0,"place":""})"},
        {"fog", R"({"ok":true,"sky":"fog","wind_kmh":8,"snow":75,"snowmen":0,"place":""})"},
    };
    for (const Case& c : cases) {
        const ControlReply reply = post("weather", {{"sky", c.sky}});
        EXPECT_EQ(reply.status, 200) << c.sky;
        EXPECT_EQ(reply.body, c.body) << c.sky;
        EXPECT_EQ(host.model.weatherPreviewUntil, host.model.clock + 120);
        EXPECT_EQ(host.model.weather()->place, "preview");
    }
    EXPECT_EQ(host.model.weather()->tempC, 10);
    post("weather", {{"sky", "snow"}});
    EXPECT_EQ(host.model.weather()->tempC, -2);
    host.model.liveWeather = LocalWeather{Sky::rain, 14, 9, "Bergen"};
    EXPECT_EQ(post("weather", {{"sky", "live"}}),
              (ControlReply{200, R"({"ok":true,"sky":"rain","wind_kmh":14,"snow":75,"snowmen":0,"place":""})"}));
}

TEST_F(SkyModelCommand, KiteFliesWithAFreeCreatureOnTheFloor)
{
    onFloor(1, 400);
    EXPECT_EQ(post("kite"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_TRUE(host.model.kite);
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(SkyModelCommand, SnowmanStartsWithSomebodyOnTheFloorInDeepSnow)
{
    onFloor(1, 400);
    host.model.snowDepth = 1;
    host.model.liveWeather = LocalWeather{Sky::snow, 8, -2, "here"};
    EXPECT_EQ(post("weather", {{"do", "snowman"}}), (ControlReply{200, R"({"ok":true})"}));
}
