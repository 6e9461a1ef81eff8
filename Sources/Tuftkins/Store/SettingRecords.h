#pragma once
// The stored forms of the services' smaller records: the town the weather is
// for ("weather.place"), the terrarium's short names of the coding sessions
// ("terrarium.aliases") and the screen bridge's notes already acted on
// ("bridge.acted.v1").

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct WeatherPlace {
    std::string name;
    double lat = 0;
    double lon = 0;
    bool operator==(const WeatherPlace&) const = default;
};

namespace Records {

// Nothing unless an object with a text "name" and numbers "lat" and "lon".
std::optional<WeatherPlace> decodeWeatherPlace(const nlohmann::json& j);
nlohmann::json encodeWeatherPlace(const WeatherPlace& place);

// An object of names to whole numbers; a member that holds anything else is
// left out, and a value that is no object reads as none.
std::map<std::string, std::int64_t> decodeTerrariumAliases(const nlohmann::json& j);
nlohmann::json encodeTerrariumAliases(const std::map<std::string, std::int64_t>& aliases);

// An object of note nonces to the time (seconds since 1970) until which each
// is remembered; a member that is no number is left out, and a value that is
// no object reads as none.
std::map<std::string, double> decodeActedNotes(const nlohmann::json& j);
nlohmann::json encodeActedNotes(const std::map<std::string, double>& notes);

}  // namespace Records
