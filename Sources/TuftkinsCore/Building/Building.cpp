// Block bridges, grapple ropes, glides and gusts, and village houses.

#include "Engine/World.h"

#include <utility>

Span Bridge::builtSpan() const
{
    const double done = std::min(static_cast<double>(blocks) * blockWidth, maxX - minX);
    return fromLeft ? Span{minX, minX + done} : Span{maxX - done, maxX};
}

std::vector<BuildEvent> World::drainBuildEvents()
{
    return std::exchange(buildEvents, {});
}

std::vector<Surface> World::bridgeSurfaces() const
{
    std::vector<Surface> result;
    for (const Bridge& bridge : bridges) {
        if (bridge.blocks < 1)
            continue;
        const Span span = bridge.builtSpan();
        result.push_back(Surface{.ownerID = OwnerRange::bridgeSpan.owner(bridge.id),
                                 .kind = Surface::Kind::plant,
                                 .y = bridge.y,
                                 .minX = span.lo,
                                 .maxX = span.hi});
    }
    return result;
}

// seam(building): nothing to do until creatures build bridges.
bool World::updateBuilding(Creature&, double, const Surface&)
{
    return false;
}

// seam(building): nothing to do until creatures throw grapple ropes.
bool World::updateGrapple(Creature&, double)
{
    return false;
}

// seam(building): keeps every bridge until bridges follow their windows.
void World::validateBridges() {}

// seam(building): no gap is offered until creatures build bridges.
std::optional<BridgeCandidate> World::bridgeCandidate(Creature&)
{
    return std::nullopt;
}

// seam(building): nothing to start until creatures build bridges.
void World::startBridge(Creature&) {}

// seam(building): no hook point is offered until creatures grapple.
std::optional<Vec2> World::grappleTarget(Creature&)
{
    return std::nullopt;
}

// seam(building): nothing to start until creatures grapple.
void World::startGrapple(Creature&, Vec2) {}

// seam(building): no glide is offered until creatures glide.
std::optional<double> World::glideTarget(Creature&)
{
    return std::nullopt;
}

// seam(building): nothing to start until creatures glide.
void World::startGlide(Creature&, double) {}

// seam(building): nothing happens until the wind blows creatures about.
void World::gust(double) {}

// seam(building): no house is added until the village grows.
std::optional<std::int64_t> World::addHouse(const std::string&, std::int64_t, Vec2, std::optional<std::string>,
                                            std::optional<std::string>, std::optional<double>,
                                            std::optional<HouseRoof>)
{
    return std::nullopt;
}

// seam(building): houses keep their sizes until the village is refitted at launch.
void World::refitHouses(const HouseFitter&) {}
