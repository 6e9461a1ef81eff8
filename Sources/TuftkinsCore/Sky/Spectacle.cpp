#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <algorithm>
#include <utility>

namespace {
constexpr EnumTexts<SpectacleKind, 3> spectacleNames(
    {{SpectacleKind::meteors, "meteors"}, {SpectacleKind::festival, "festival"}, {SpectacleKind::lanterns, "lanterns"}});
constexpr EnumTexts<SpectacleKind, 3> spectacleTitles({{SpectacleKind::meteors, "Meteor shower"},
                                                       {SpectacleKind::festival, "Bloom festival"},
                                                       {SpectacleKind::lanterns, "Lantern festival"}});
}  // namespace

std::string_view name(SpectacleKind kind) { return spectacleNames.text(kind); }
std::optional<SpectacleKind> parseSpectacleKind(std::string_view text) { return spectacleNames.parse(text); }
std::string_view title(SpectacleKind kind) { return spectacleTitles.text(kind); }

double duration(SpectacleKind kind)
{
    switch (kind) {
    case SpectacleKind::meteors: return 26;
    case SpectacleKind::festival: return 22;
    case SpectacleKind::lanterns: return 40;
    }
    return 0;
}

// seam(sky): nothing is queued until spectacles are built.
void World::requestEvent(SpectacleKind) {}

// seam(sky): nothing starts until spectacles are built.
bool World::startEvent(SpectacleKind)
{
    return false;
}

// seam(sky): nothing to run until spectacles are built.
void World::updateSpectacle(double) {}

std::vector<SpectacleEvent> World::drainSpectacleEvents()
{
    if (spectacle)
        return std::exchange(spectacle->events, {});
    if (lastSpectacle) {
        // The finished show's last events go out once; then it is forgotten.
        auto events = std::exchange(lastSpectacle->events, {});
        lastSpectacle.reset();
        return events;
    }
    return {};
}
