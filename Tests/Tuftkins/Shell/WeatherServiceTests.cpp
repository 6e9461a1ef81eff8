#include "Defaults.h"
#include "Engine/World.h"
#include "Sensing/WeatherService.h"
#include "ShellFixture.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every request; the test answers them by hand.
class ScriptedWeatherNet final : public WeatherNet {
public:
    struct Request {
        std::string url;
        Done done;
    };
    std::vector<Request>* requests;
    double* repeatEvery;

    ScriptedWeatherNet(std::vector<Request>* r, double* every) : requests(r), repeatEvery(every) {}
    void get(const std::string& url, Done done) override { requests->push_back({url, std::move(done)}); }
    void repeat(double seconds, std::function<void()>) override { *repeatEvery = seconds; }
};

struct WeatherRig {
    World world{1};
    Defaults defaults;
    std::vector<ScriptedWeatherNet::Request> requests;
    double repeatEvery = -1;
    std::vector<std::string> logged;
    int changes = 0;
    std::unique_ptr<WeatherService> service;

    WeatherRig()
    {
        defaults.set(StoredKeys::forecastBase, "http://127.0.0.1:9");
        defaults.set(StoredKeys::geocodeBase, "http://127.0.0.1:9");
        service = std::make_unique<WeatherService>(world, defaults,
                                                   std::make_unique<ScriptedWeatherNet>(&requests, &repeatEvery),
                                                   [this](const std::string& l) { logged.push_back(l); });
        service->onChange = [this] { ++changes; };
    }
};

}  // namespace

TEST(WeatherService, RepliesParseIntoLocalWeather)
{
    struct Case {
        std::string reply;
        std::optional<LocalWeather> weather;
    };
    const std::vector<Case> cases{
        {R"({"current":{"weather_code":61,"wind_speed_10m":25,"temperature_2m":13.5}})",
         LocalWeather{Sky::rain, 25, 13.5, "Bergen"}},
        {R"({"current":{"weather_code":3}})", LocalWeather{Sky::cloudy, 0, 12, "Bergen"}},
        {R"({"current":{"weather_code":95.0,"wind_speed_10m":"x"}})", LocalWeather{Sky::storm, 0, 12, "Bergen"}},
        {R"({"current":{"wind_speed_10m":3}})", std::nullopt},
        {R"({"current":[1]})", std::nullopt},
        {R"({"current":{"weather_code":1e300}})", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(WeatherService::parse(k.reply, "Bergen"), k.weather) << k.reply;
}

TEST(WeatherService, SummariesNameSkyWindPlaceAndRoundedTemperature)
{
    WeatherRig rig;
    EXPECT_FALSE(rig.service->summary());
    rig.service->setPlace(WeatherService::Place{"Bergen", 60.39, 5.32});
    EXPECT_EQ(rig.service->summary(), "Bergen · checking…");
    struct Case {
        std::string reply;
        std::string summary;
    };
    for (const Case& k : std::vector<Case>{
             {R"({"current":{"weather_code":61,"wind_speed_10m":25,"temperature_2m":13.5}})", "Rain, windy · Bergen 14°"},
             {R"({"current":{"weather_code":95,"wind_speed_10m":21.9,"temperature_2m":-0.5}})", "Thunderstorm · Bergen -1°"},
             {R"({"current":{"weather_code":0,"wind_speed_10m":22,"temperature_2m":0.4}})", "Clear, windy · Bergen 0°"},
         }) {
        rig.service->refresh();
        rig.requests.back().done(k.reply, {});
        EXPECT_EQ(rig.service->summary(), k.summary);
    }
}

TEST(WeatherService, AForecastForThePlaceBecomesTheLiveWeather)
{
    WeatherRig rig;
    rig.service->restart();
    EXPECT_TRUE(rig.requests.empty());  // no place: nothing is fetched

    rig.service->setPlace(WeatherService::Place{"Berlin", 52.5244, 13.4105});
    ASSERT_EQ(rig.requests.size(), 1u);
    EXPECT_EQ(rig.requests[0].url, "http://127.0.0.1:9/v1/forecast?latitude=52.52&longitude=13.41"
                                   "&current=weather_code,wind_speed_10m,temperature_2m");
    EXPECT_EQ(rig.repeatEvery, 1200);
    rig.requests[0].done(R"({"current":{"weather_code":71,"wind_speed_10m":5,"temperature_2m":-3}})", {});
    ASSERT_TRUE(rig.world.liveWeather);
    EXPECT_EQ(*rig.world.liveWeather, (LocalWeather{Sky::snow, 5, -3, "Berlin"}));
    EXPECT_EQ(rig.changes, 1);

    // Failures keep the last weather and say so once.
    rig.service->refresh();
    rig.requests.back().done(std::nullopt, "Network unreachable");
    rig.service->refresh();
    rig.requests.back().done(std::nullopt, "Network unreachable");
    EXPECT_EQ(rig.world.liveWeather->sky, Sky::snow);
    EXPECT_EQ(rig.service->lastError(), "Network unreachable");
    EXPECT_EQ(rig.logged, std::vector<std::string>{"Weather: Network unreachable; keeping the last weather"});
    rig.service->refresh();
    rig.requests.back().done(R"({"hourly":{}})", {});
    EXPECT_EQ(rig.service->lastError(), "no weather in the reply");
    EXPECT_EQ(rig.changes, 4);

    // A reply for the former place, after the user chose another, is dropped.
    rig.service->refresh();
    auto stale = std::move(rig.requests.back().done);
    rig.service->setPlace(WeatherService::Place{"Oslo", 59.91, 10.75});
    stale(R"({"current":{"weather_code":0}})", {});
    EXPECT_EQ(rig.world.liveWeather->sky, Sky::snow);
    EXPECT_EQ(rig.changes, 4);

    // Clearing the place clears the live weather and stops refreshing.
    rig.service->setPlace(std::nullopt);
    EXPECT_FALSE(rig.world.liveWeather);
    EXPECT_FALSE(rig.service->current());
    EXPECT_FALSE(rig.defaults.contains(StoredKeys::weatherPlace));
    EXPECT_EQ(rig.repeatEvery, 0);
}

TEST(WeatherService, LookingUpACityStoresThePlaceFound)
{
    WeatherRig rig;
    std::vector<std::optional<WeatherService::Place>> found;
    const auto record = [&](std::optional<WeatherService::Place> p) { found.push_back(p); };
    rig.service->setCity("   \n", record);
    EXPECT_TRUE(rig.requests.empty());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0]);

    rig.service->setCity("  São Paulo & co ", record);
    ASSERT_EQ(rig.requests.size(), 1u);
    EXPECT_EQ(rig.requests[0].url, "http://127.0.0.1:9/v1/search?name=S%C3%A3o%20Paulo%20%26%20co&count=1");
    rig.requests[0].done(R"({"results":[{"latitude":-23.5,"longitude":-46.6}]})", {});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1], (WeatherService::Place{"São Paulo & co", -23.5, -46.6}));
    EXPECT_EQ(rig.service->place(), found[1]);
    EXPECT_EQ(rig.requests.size(), 2u);  // the first forecast follows at once

    rig.service->setCity("Nowhere", record);
    rig.requests.back().done(R"({"results":[]})", {});
    EXPECT_FALSE(found.back());
    EXPECT_EQ(rig.service->place()->name, "São Paulo & co");
}

TEST(WeatherService, TheAppFetchesTheStoredTownAtLaunchAndLooksNewOnesUp)
{
    ShellTest::Desk desk;
    desk.defaults.set(StoredKeys::weatherPlace, nlohmann::json{{"name", "Bergen"}, {"lat", 60.39}, {"lon", 5.32}});
    std::vector<ScriptedWeatherNet::Request> requests;
    double every = -1;
    AppServices services;
    services.weatherNet = std::make_unique<ScriptedWeatherNet>(&requests, &every);
    auto app = desk.launch(std::move(services));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(every, 1200);
    app->currentRate = 12;
    requests[0].done(R"({"current":{"weather_code":63,"wind_speed_10m":30,"temperature_2m":7}})", {});
    EXPECT_EQ(app->world.weather(), (LocalWeather{Sky::rain, 30, 7, "Bergen"}));
    EXPECT_EQ(app->currentRate, 60);

    ControlHost& host = app->control;
    EXPECT_EQ(host.weatherPlace(), "Bergen");
    EXPECT_TRUE(host.lookUpWeatherCity("Oslo"));
    ASSERT_EQ(requests.size(), 2u);
    requests[1].done(R"({"results":[{"name":"Oslo","latitude":59.91,"longitude":10.75}]})", {});
    EXPECT_EQ(host.weatherPlace(), "Oslo");

    // Without a network client there is no weather service to ask.
    ShellTest::Desk bare;
    auto plain = bare.launch();
    EXPECT_FALSE(plain->weather);
    EXPECT_FALSE(static_cast<ControlHost&>(plain->control).lookUpWeatherCity("Oslo"));
}
