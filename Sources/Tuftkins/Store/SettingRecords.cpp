#include "Store/SettingRecords.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

std::optional<WeatherPlace> Records::decodeWeatherPlace(const json& j)
{
    if (!j.is_object())
        return std::nullopt;
    const auto name = j.find("name");
    const auto lat = j.find("lat");
    const auto lon = j.find("lon");
    if (name == j.end() || !name->is_string() || lat == j.end() || !lat->is_number() || lon == j.end() ||
        !lon->is_number())
        return std::nullopt;
    return WeatherPlace{name->get<std::string>(), lat->get<double>(), lon->get<double>()};
}

json Records::encodeWeatherPlace(const WeatherPlace& place)
{
    return json{{"name", place.name}, {"lat", place.lat}, {"lon", place.lon}};
}

std::map<std::string, std::int64_t> Records::decodeTerrariumAliases(const json& j)
{
    std::map<std::string, std::int64_t> aliases;
    if (j.is_object())
        for (const auto& [name, number] : j.items())
            if (number.is_number_integer())
                aliases[name] = number.get<std::int64_t>();
    return aliases;
}

json Records::encodeTerrariumAliases(const std::map<std::string, std::int64_t>& aliases) { return json(aliases); }

std::map<std::string, double> Records::decodeActedNotes(const json& j)
{
    std::map<std::string, double> notes;
    if (j.is_object())
        for (const auto& [nonce, until] : j.items())
            if (until.is_number())
                notes[nonce] = until.get<double>();
    return notes;
}

json Records::encodeActedNotes(const std::map<std::string, double>& notes) { return json(notes); }
