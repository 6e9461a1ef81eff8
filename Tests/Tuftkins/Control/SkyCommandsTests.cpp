#include "Control/ControlDispatcher.h"

#include "FakeControlHost.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

struct SkyCommand : ::testing::Test {
    FakeControlHost host;
    ControlDispatcher dispatcher{host};

    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }

    // A window top wide enough for critters and fireflies.
    void openWindow() { host.model.setEnvironment({screen0}, {window(1, Rect{100, 200, 400, 300})}, {}); }
};

ControlReply skyError(int status, const std::string& message)
{
    return {status, R"({"ok":false,"error":")" + message + R"("})"};
}

const ControlReply skyOk{200, R"({"ok":true})"};

}  // namespace

TEST_F(SkyCommand, EventStartsTheNamedShowOnce)
{
    host.model.screens = {screen0};
    for (const ControlQuery& bad : {ControlQuery{}, ControlQuery{{"kind", "Meteors"}}, ControlQuery{{"kind", "fire"}}})
        EXPECT_EQ(post("event", bad), skyError(400, "kind must be meteors, festival or lanterns"));
    EXPECT_FALSE(host.model.spectacle);
    EXPECT_TRUE(host.rates.empty());
    EXPECT_EQ(post("event", {{"kind", "lanterns"}}), skyOk);
    EXPECT_EQ(host.rates, std::vector<double>{60});
    ASSERT_TRUE(host.model.spectacle);
    EXPECT_EQ(host.model.spectacle->kind, SpectacleKind::lanterns);
    EXPECT_EQ(post("event", {{"kind", "festival"}}), skyError(409, "an event is already running"));
}

TEST_F(SkyCommand, DemoClampsItsSecondsAndReportsTheRegion)
{
    EXPECT_EQ(post("demo"), skyError(409, "no front window with room above it (or a demo is already running)"));
    ASSERT_EQ(host.demoCalls.size(), 1u);
    EXPECT_EQ(host.demoCalls[0].seconds, 42);
    EXPECT_FALSE(host.demoCalls[0].pid);
    EXPECT_TRUE(host.rates.empty());

    host.demoRegion = Rect{12.9, -3.5, 800.2, 600.99};
    struct Case {
        ControlQuery query;
        double seconds;
        std::optional<std::int64_t> pid;
        std::string body;
    };
    const Case cases[] = {
        {{{"seconds", "5"}}, 20, std::nullopt, R"({"ok":true,"seconds":20,"region":"12,-3,800,600"})"},
        {{{"seconds", "1000"}, {"pid", "4321"}}, 120, 4321, R"({"ok":true,"seconds":120,"region":"12,-3,800,600"})"},
        {{{"seconds", "33.7"}, {"pid", "4294967296"}}, 33.7, std::nullopt,
         R"({"ok":true,"seconds":33,"region":"12,-3,800,600"})"},
        {{{"seconds", "soon"}, {"pid", "-7"}}, 42, -7, R"({"ok":true,"seconds":42,"region":"12,-3,800,600"})"},
    };
    for (const Case& c : cases) {
        host.demoCalls.clear();
        EXPECT_EQ(post("demo", c.query), (ControlReply{200, c.body}));
        ASSERT_EQ(host.demoCalls.size(), 1u);
        EXPECT_EQ(host.demoCalls[0].seconds, c.seconds);
        EXPECT_EQ(host.demoCalls[0].pid, c.pid);
    }
    EXPECT_EQ(host.rates.back(), 60);
}

TEST_F(SkyCommand, SeasonTakesNamesAndMonthNumbers)
{
    const std::vector<std::pair<std::string, std::int64_t>> good{
        {"Fall", 10}, {"autumn", 10}, {"WINTER", 1}, {"spring", 4}, {"summer", 7}, {"6", 6}, {"12", 12}};
    for (const auto& [name, month] : good) {
        EXPECT_EQ(post("season", {{"name", name}}),
                  (ControlReply{200, R"({"ok":true,"month":)" + std::to_string(month) + "}"}))
            << name;
        EXPECT_EQ(host.seasonOverrides.back(), month);
    }
    const std::size_t calls = host.seasonOverrides.size();
    for (const std::string bad : {"13", "0", "monsoon", "", "6.5"})
        EXPECT_EQ(post("season", {{"name", bad}}),
                  skyError(400, "season must be winter, spring, summer, autumn, a month number or auto"))
            << bad;
    EXPECT_EQ(host.seasonOverrides.size(), calls);
    EXPECT_EQ(host.model.month, 12);
    EXPECT_EQ(post("season"), (ControlReply{200, R"({"ok":true,"month":3})"}));
    EXPECT_EQ(host.seasonOverrides.back(), std::nullopt);
    EXPECT_EQ(host.trail.back(), "schedule");
}

TEST_F(SkyCommand, NightForcesNightOrDayOrReturnsToTheClock)
{
    const std::vector<std::pair<std::string, bool>> cases{{"yes", true}, {"ON", true}, {"1", true},
                                                          {"true", true}, {"off", false}, {"no", false},
                                                          {"maybe", false}};
    for (const auto& [value, night] : cases) {
        EXPECT_EQ(post("night", {{"on", value}}),
                  (ControlReply{200, night ? R"({"ok":true,"night":true})" : R"({"ok":true,"night":false})"}))
            << value;
        EXPECT_EQ(host.nightOverrides.back(), night);
    }
    host.clockNight = true;
    EXPECT_EQ(post("night", {{"on", "Auto"}}), (ControlReply{200, R"({"ok":true,"night":true})"}));
    EXPECT_EQ(host.nightOverrides.back(), std::nullopt);
    EXPECT_EQ(host.rates.back(), 60);
}

TEST_F(SkyCommand, WeatherLooksUpACityBeforeAnythingElse)
{
    EXPECT_EQ(post("weather", {{"city", "S%C3%A3o+Paulo"}, {"sky", "storm"}}),
              (ControlReply{202, R"({"ok":true,"looking_up":true})"}));
    EXPECT_EQ(host.cityLookups, std::vector<std::string>{"São Paulo"});
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(SkyCommand, WeatherRejectsAnUnknownSkyAndReportsTheDocument)
{
    EXPECT_EQ(post("weather", {{"sky", "hail"}}),
              skyError(400, "sky is one of clear, cloudy, fog, drizzle, rain, storm, snow, wind, live"));
    EXPECT_TRUE(host.rates.empty());
    EXPECT_EQ(post("weather"),
              (ControlReply{200, R"({"ok":true,"sky":"off","wind_kmh":0,"snow":0,"snowmen":0,"place":""})"}));

    host.model.weatherPreview = LocalWeather{Sky::snow, 12.9, -2, "preview"};
    host.model.weatherPreviewUntil = 60;
    host.model.snowDepth = 0.456;
    host.model.snowmen.push_back(Snowman{1, 200, 0, 1, 0});
    host.place = "Oslo \"Norway\"";
    EXPECT_EQ(post("weather"),
              (ControlReply{
                  200, R"({"ok":true,"sky":"snow","wind_kmh":12,"snow":45,"snowmen":1,"place":"Oslo \"Norway\""})"}));
}

TEST_F(SkyCommand, WeatherSnowmanNeedsSomebodyFree)
{
    EXPECT_EQ(post("weather", {{"do", "snowman"}}), skyError(409, "nobody free on the floor right now"));
    // Any other "do" just reports.
    EXPECT_EQ(post("weather", {{"do", "rain"}}).status, 200);
}

TEST_F(SkyCommand, CompactStartsOrEndsThePreview)
{
    EXPECT_EQ(post("compact"), (ControlReply{200, R"({"ok":true,"compact":true})"}));
    EXPECT_EQ(post("compact", {{"off", "0"}}), (ControlReply{200, R"({"ok":true,"compact":false})"}));
    EXPECT_EQ(host.compactPreviews, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.trail, (std::vector<std::string>{"compact", "schedule", "compact", "schedule"}));
}

TEST_F(SkyCommand, KiteRefusalKeepsTheRate)
{
    EXPECT_EQ(post("kite"), skyError(409, "nobody free to fly one right now"));
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(SkyCommand, CrittersCountsWhatAppeared)
{
    EXPECT_EQ(post("critters"), skyError(409, "no window top for them"));
    EXPECT_TRUE(host.rates.empty());
    openWindow();
    EXPECT_EQ(post("critters"), (ControlReply{200, R"({"ok":true,"critters":3})"}));
    EXPECT_EQ(host.rates, std::vector<double>{60});
    EXPECT_EQ(host.model.critters.size(), 3u);
}

TEST_F(SkyCommand, DockNamesTheReasonItCannotHop)
{
    host.hostStatus.accessibility = true;
    EXPECT_EQ(post("dock"), skyError(409, "no Dock icons along the bottom (hidden, on a side, or full screen)"));
    host.hostStatus.accessibility = false;
    EXPECT_EQ(post("dock"), skyError(409, "cannot read the desktop's windows: run Tuftkins on an X11 desktop"));
    EXPECT_TRUE(host.rates.empty());

    host.model.setEnvironment({screen0}, {}, {});
    double floorY = 0;
    for (const Surface& s : host.model.builtSurfaces)
        if (s.kind == Surface::Kind::floor && s.ownerID == -1)
            floorY = s.y;
    host.model.dockIcons = {DockIcon{"Files", 100, 150, floorY + 40, std::nullopt, true, false},
                            DockIcon{"Trash", 160, 210, floorY + 40, std::nullopt, false, true}};
    auto c = addIdleCreature(host.model, 1, {400, floorY});
    c->groundOwner = -1;
    EXPECT_EQ(post("dock"), (ControlReply{200, R"({"ok":true,"icons":2})"}));
    EXPECT_EQ(host.rates, std::vector<double>{60});
    ASSERT_TRUE(c->mossTask);
}

TEST_F(SkyCommand, FirefliesNeedAPlace)
{
    EXPECT_EQ(post("fireflies"), skyError(409, "no moss or window top for them"));
    EXPECT_GT(host.model.fireflyPreviewUntil, host.model.clock);
    openWindow();
    EXPECT_EQ(post("fireflies"), skyOk);
    EXPECT_EQ(host.model.fireflies.size(), 3u);
    EXPECT_EQ(host.rates, std::vector<double>{60});
}

TEST_F(SkyCommand, EveryPathNeedsPost)
{
    for (const char* path : {"event", "demo", "season", "night", "weather", "compact", "kite", "critters", "dock",
                             "fireflies"})
        EXPECT_EQ(dispatcher.handleControl("GET", path, {}).status, 405) << path;
}
