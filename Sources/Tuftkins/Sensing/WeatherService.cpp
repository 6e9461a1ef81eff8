#include "Sensing/WeatherService.h"

#include "Defaults.h"
#include "Engine/World.h"
#include "Store/SettingRecords.h"
#include "Store/StoredKeys.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

std::string weatherFixed2(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Percent-encodes everything but the unreserved characters of a URL.
std::string weatherQueryText(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string weatherTrim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\n\r\f\v");
    return text.substr(first, last - first + 1);
}

}  // namespace

WeatherService::WeatherService(World& world, Defaults& defaults, std::unique_ptr<WeatherNet> net,
                               std::function<void(const std::string&)> log)
    : world_(world), defaults_(defaults), net_(std::move(net)), log_(std::move(log)),
      alive_(std::make_shared<WeatherService*>(this))
{
}

WeatherService::~WeatherService()
{
    *alive_ = nullptr;
    if (net_)
        net_->repeat(0, {});
}

std::optional<WeatherService::Place> WeatherService::place() const
{
    const nlohmann::json* stored = defaults_.find(StoredKeys::weatherPlace);
    return stored ? Records::decodeWeatherPlace(*stored) : std::nullopt;
}

void WeatherService::setPlace(std::optional<Place> place)
{
    if (place) {
        defaults_.set(StoredKeys::weatherPlace, Records::encodeWeatherPlace(*place));
    } else {
        defaults_.remove(StoredKeys::weatherPlace);
        current_.reset();
        world_.setWeather(std::nullopt, std::nullopt);
    }
    restart();
}

void WeatherService::restart()
{
    net_->repeat(0, {});
    if (!place())
        return;
    refresh();
    std::weak_ptr<WeatherService*> alive = alive_;
    net_->repeat(refreshSeconds, [alive] {
        if (const auto self = alive.lock(); self && *self)
            (*self)->refresh();
    });
}

std::string WeatherService::base(const char* key, const char* fallback) const
{
    return defaults_.string(key).value_or(fallback);
}

void WeatherService::refresh()
{
    const auto asked = place();
    if (!asked)
        return;
    const std::string url = base(StoredKeys::forecastBase, "https://api.open-meteo.com") +
                            "/v1/forecast?latitude=" + weatherFixed2(asked->lat) +
                            "&longitude=" + weatherFixed2(asked->lon) +
                            "&current=weather_code,wind_speed_10m,temperature_2m";
    std::weak_ptr<WeatherService*> alive = alive_;
    net_->get(url, [alive, asked](std::optional<std::string> body, std::string error) {
        const auto self = alive.lock();
        if (!self || !*self)
            return;
        WeatherService& service = **self;
        // A reply for a place the user has since changed is dropped.
        if (service.place() != asked)
            return;
        std::optional<LocalWeather> weather = body ? parse(*body, asked->name) : std::nullopt;
        if (weather) {
            service.current_ = weather;
            service.lastError_.reset();
            service.loggedFailure_ = false;
            service.world_.setWeather(weather, std::nullopt);
        } else {
            service.reportError(body ? "no weather in the reply" : error);
        }
        if (service.onChange)
            service.onChange();
    });
}

void WeatherService::reportError(const std::string& error)
{
    lastError_ = error;
    // One line per run of failures, not one every 20 minutes.
    if (!loggedFailure_ && log_)
        log_("Weather: " + error + "; keeping the last weather");
    loggedFailure_ = true;
}

void WeatherService::setCity(const std::string& text, std::function<void(std::optional<Place>)> done)
{
    const std::string typed = weatherTrim(text);
    if (typed.empty()) {
        if (done)
            done(std::nullopt);
        return;
    }
    const std::string url = base(StoredKeys::geocodeBase, "https://geocoding-api.open-meteo.com") +
                            "/v1/search?name=" + weatherQueryText(typed) + "&count=1";
    std::weak_ptr<WeatherService*> alive = alive_;
    net_->get(url, [alive, typed, done](std::optional<std::string> body, std::string error) {
        const std::optional<Place> found = body ? parsePlace(*body, typed) : std::nullopt;
        const auto self = alive.lock();
        if (found && self && *self)
            (*self)->setPlace(found);
        else if (!body && self && *self)
            (*self)->reportError(error);
        else if (self && *self)
            (*self)->lastError_.reset();  // the service answered: the network is there
        if (done)
            done(found);
    });
}

std::optional<std::string> WeatherService::summary() const
{
    if (current_) {
        std::string line(label(current_->sky));
        if (current_->windy())
            line += ", windy";
        const auto degrees = static_cast<long long>(std::round(current_->tempC));
        line += " · " + current_->place + " " + std::to_string(degrees) + "°";
        return line;
    }
    if (const auto p = place())
        return p->name + " · checking…";
    return std::nullopt;
}

std::optional<LocalWeather> WeatherService::parse(const std::string& reply, const std::string& placeName)
{
    const nlohmann::json doc = nlohmann::json::parse(reply, nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    const auto current = doc.find("current");
    if (current == doc.end() || !current->is_object())
        return std::nullopt;
    const auto code = current->find("weather_code");
    if (code == current->end() || !code->is_number())
        return std::nullopt;
    const auto numberOr = [&](const char* key, double fallback) {
        const auto it = current->find(key);
        return it != current->end() && it->is_number() ? it->get<double>() : fallback;
    };
    const double codeValue = code->get<double>();
    if (!std::isfinite(codeValue) || std::abs(codeValue) > 1e9)
        return std::nullopt;
    return LocalWeather{skyFromWMO(static_cast<std::int64_t>(codeValue)), numberOr("wind_speed_10m", 0),
                        numberOr("temperature_2m", 12), placeName};
}

std::optional<WeatherService::Place> WeatherService::parsePlace(const std::string& reply, const std::string& typed)
{
    const nlohmann::json doc = nlohmann::json::parse(reply, nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    const auto results = doc.find("results");
    if (results == doc.end() || !results->is_array() || results->empty() || !(*results)[0].is_object())
        return std::nullopt;
    const nlohmann::json& first = (*results)[0];
    const auto lat = first.find("latitude");
    const auto lon = first.find("longitude");
    if (lat == first.end() || !lat->is_number() || lon == first.end() || !lon->is_number())
        return std::nullopt;
    const auto name = first.find("name");
    return Place{name != first.end() && name->is_string() ? name->get<std::string>() : typed, lat->get<double>(),
                 lon->get<double>()};
}
