#pragma once
// The real weather at the user's chosen town: the place is looked up once
// by name, kept in the settings, and its current weather is fetched every
// 20 minutes and handed to the world as its live weather. Only the city
// name and the coordinates leave the machine.
//
// The network and the repeating timer stand behind small interfaces so that
// tests drive the service with doubles and never fetch anything.

#include "Sky/Weather.h"
#include "Store/SettingRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Defaults;
class World;

// One GET request; `done` runs later on the main thread with the reply body,
// or with none and a one-line reason when the request failed.
class WeatherNet {
public:
    using Done = std::function<void(std::optional<std::string> body, std::string error)>;
    virtual ~WeatherNet() = default;
    virtual void get(const std::string& url, Done done) = 0;
    // Stops the repeating refresh, then, with seconds above 0, calls `fire`
    // every that many seconds.
    virtual void repeat(double seconds, std::function<void()> fire) = 0;
};

class WeatherService {
public:
    using Place = WeatherPlace;

    static constexpr double refreshSeconds = 1200;

    // `log` receives one line when the network is missing or failing.
    WeatherService(World& world, Defaults& defaults, std::unique_ptr<WeatherNet> net,
                   std::function<void(const std::string&)> log);
    ~WeatherService();
    WeatherService(const WeatherService&) = delete;
    WeatherService& operator=(const WeatherService&) = delete;

    std::optional<Place> place() const;
    // Stores the place (none clears it and the world's live weather), then restarts.
    void setPlace(std::optional<Place> place);
    void restart();
    void refresh();
    // Looks the town up; `done` gets the place found, or none.
    void setCity(const std::string& text, std::function<void(std::optional<Place>)> done);
    // The status menu's line after "Weather · ".
    std::optional<std::string> summary() const;

    static std::optional<LocalWeather> parse(const std::string& reply, const std::string& placeName);
    static std::optional<Place> parsePlace(const std::string& reply, const std::string& typed);

    std::function<void()> onChange;
    const std::optional<LocalWeather>& current() const { return current_; }
    const std::optional<std::string>& lastError() const { return lastError_; }

private:
    std::string base(const char* key, const char* fallback) const;
    void reportError(const std::string& error);

    World& world_;
    Defaults& defaults_;
    std::unique_ptr<WeatherNet> net_;
    std::function<void(const std::string&)> log_;
    std::optional<LocalWeather> current_;
    std::optional<std::string> lastError_;
    bool loggedFailure_ = false;
    // Replies check it, so none arrives after the service is gone.
    std::shared_ptr<WeatherService*> alive_;
};

// The real network: Qt's network access on the main event loop.
std::unique_ptr<WeatherNet> makeQtWeatherNet();
