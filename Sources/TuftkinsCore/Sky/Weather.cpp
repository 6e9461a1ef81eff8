#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <algorithm>

namespace {
constexpr EnumTexts<Sky, 7> skyNames({{Sky::clear, "clear"}, {Sky::cloudy, "cloudy"}, {Sky::fog, "fog"},
                                      {Sky::drizzle, "drizzle"}, {Sky::rain, "rain"}, {Sky::storm, "storm"},
                                      {Sky::snow, "snow"}});
constexpr EnumTexts<Sky, 7> skyLabels({{Sky::clear, "Clear"}, {Sky::cloudy, "Cloudy"}, {Sky::fog, "Foggy"},
                                       {Sky::drizzle, "Drizzle"}, {Sky::rain, "Rain"},
                                       {Sky::storm, "Thunderstorm"}, {Sky::snow, "Snow"}});
}  // namespace

std::string_view name(Sky sky) { return skyNames.text(sky); }
std::optional<Sky> parseSky(std::string_view text) { return skyNames.parse(text); }
std::string_view label(Sky sky) { return skyLabels.text(sky); }

bool isWet(Sky sky)
{
    return sky == Sky::drizzle || sky == Sky::rain || sky == Sky::storm;
}

double splashRate(Sky sky)
{
    switch (sky) {
    case Sky::drizzle: return 3;
    case Sky::rain: return 8;
    case Sky::storm: return 15;
    default: return 0;
    }
}

Sky skyFromWMO(std::int64_t code)
{
    switch (code) {
    case 0: case 1:
        return Sky::clear;
    case 45: case 48:
        return Sky::fog;
    case 51: case 53: case 55: case 56: case 57:
        return Sky::drizzle;
    case 61: case 63: case 65: case 66: case 67: case 80: case 81: case 82:
        return Sky::rain;
    case 71: case 73: case 75: case 77: case 85: case 86:
        return Sky::snow;
    case 95: case 96: case 99:
        return Sky::storm;
    default:
        return Sky::cloudy;
    }
}

std::optional<LocalWeather> World::weather() const
{
    return weatherPreviewUntil > clock ? weatherPreview : liveWeather;
}

// seam(sky): reports are dropped until the weather is built.
void World::setWeather(std::optional<LocalWeather>, std::optional<double>) {}

// seam(sky): nothing to do until snow and the snowmen are built.
void World::updateWeather(double) {}

// seam(sky): nobody holds a leaf until the weather is built.
bool World::holdsLeaf(const Creature&) const
{
    return false;
}

// seam(sky): nothing is offered until snowmen are built.
void World::snowChoices(Creature&, const Brain::Add&) {}

// seam(sky): nothing to do until snowmen are built.
void World::startSnowman(Creature&, std::int64_t) {}

// seam(sky): nothing to do until snowmen are built.
void World::snowmanDecide(Creature&) {}

// seam(sky): nobody starts a snowman until snowmen are built.
bool World::startSnowmanNow()
{
    return false;
}

// seam(sky): nothing is offered until stargazing and shelter are built.
void World::skyChoices(Creature&, const Brain::Add&) {}

bool World::stargazing() const
{
    const auto w = weather();
    return isNight && !compact() && (!w || w->sky == Sky::clear);
}
