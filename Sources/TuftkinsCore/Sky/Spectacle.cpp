#include "Engine/World.h"

#include <algorithm>
#include <utility>

std::string_view name(SpectacleKind kind)
{
    switch (kind) {
    case SpectacleKind::meteors: return "meteors";
    case SpectacleKind::festival: return "festival";
    case SpectacleKind::lanterns: return "lanterns";
    }
    return {};
}

std::optional<SpectacleKind> parseSpectacleKind(std::string_view text)
{
    for (SpectacleKind kind : allSpectacleKinds)
        if (name(kind) == text)
            return kind;
    return std::nullopt;
}

std::string_view title(SpectacleKind kind)
{
    switch (kind) {
    case SpectacleKind::meteors: return "Meteor shower";
    case SpectacleKind::festival: return "Bloom festival";
    case SpectacleKind::lanterns: return "Lantern festival";
    }
    return {};
}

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
