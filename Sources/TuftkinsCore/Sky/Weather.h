#pragma once
// The weather at the user's place as the model knows it, and the snowmen
// that deep snow allows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The raw value of each sky is its case name.
enum class Sky : std::uint8_t { clear, cloudy, fog, drizzle, rain, storm, snow };
inline constexpr std::array<Sky, 7> allSkies{Sky::clear, Sky::cloudy, Sky::fog, Sky::drizzle,
                                             Sky::rain, Sky::storm, Sky::snow};

std::string_view name(Sky sky);
std::optional<Sky> parseSky(std::string_view text);
// The word shown to the user.
std::string_view label(Sky sky);
// Drizzle, rain and storm only: falling snow counts as dry.
bool isWet(Sky sky);
// Raindrops per second the weather renderer spawns.
double splashRate(Sky sky);
// The sky of a WMO weather interpretation code; unknown codes are cloudy.
Sky skyFromWMO(std::int64_t code);

struct LocalWeather {
    Sky sky = Sky::clear;
    double windKmh = 0;
    double tempC = 0;
    std::string place;

    bool windy() const { return windKmh >= 22; }
    bool operator==(const LocalWeather&) const = default;
};

struct Snowman {
    std::int64_t id = 0;
    double x = 0;       // centre
    double floorY = 0;  // y of the floor it stands on
    double built = 0;   // 0 just started, 1 finished
    double melt = 0;    // 0 intact, 1 gone

    // The picture the renderer shows, 0 to 3.
    std::int64_t stage() const { return built >= 1 ? 3 : built >= 0.66 ? 2 : built >= 0.33 ? 1 : 0; }
    bool operator==(const Snowman&) const = default;
};
