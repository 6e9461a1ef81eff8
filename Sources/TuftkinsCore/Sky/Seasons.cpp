#include "Engine/Brain.h"
#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <algorithm>

// seam(sky): nothing to do until the seasons are built.
void World::updateSeasons(double) {}

// seam(sky): nothing to do until the jar is built.
void World::updateJar() {}

// seam(sky): the jar refuses until it is built.
bool World::jarFirefly(Vec2)
{
    return false;
}

// seam(sky): nothing is offered until sweeping is built.
void World::seasonChoices(Creature&, const Brain::Add&) {}

// seam(sky): nothing to do until sweeping is built.
void World::startSweep(Creature&) {}

// seam(sky): nothing to do until sweeping is built.
void World::sweepDecide(Creature&, MossTask&, const Surface&) {}

namespace {
// A pile of 0 to 1 as the picture's level 0 to 3.
std::int64_t pileLevel(double amount)
{
    return amount < 0.15 ? 0 : amount < 0.45 ? 1 : amount < 0.8 ? 2 : 3;
}
}  // namespace

std::int64_t World::leafLevel() const
{
    return pileLevel(porchLeaves);
}

std::int64_t World::snowLevel() const
{
    return pileLevel(roofSnow);
}

// seam(sky): no jar until the home's porch is known here.
std::optional<Vec2> World::jarSpot() const
{
    return std::nullopt;
}

// seam(sky): no hive until the seasons are built.
bool World::hasHive() const
{
    return false;
}

// seam(sky): no bees until the hive is built.
bool World::beesOut() const
{
    return false;
}

// seam(sky): no hive until the seasons are built.
std::optional<Vec2> World::hiveSpot() const
{
    return std::nullopt;
}

PatchPlot::Crop World::friendCrop(std::string_view friendName)
{
    // 32-bit FNV-1a of the name's bytes, so a friend always brings the same crop.
    std::uint32_t h = 2166136261u;
    for (unsigned char byte : friendName) {
        h ^= byte;
        h *= 16777619u;
    }
    switch (h % 3) {
    case 0: return PatchPlot::Crop::strawberry;
    case 1: return PatchPlot::Crop::pumpkin;
    default: return PatchPlot::Crop::tomato;
    }
}

// seam(sky): gifts are refused until the seed tin is built.
bool World::receiveSeeds(PatchPlot::Crop, std::optional<std::int64_t>)
{
    return false;
}

// seam(sky): no crop is offered until the seed tin is built.
std::optional<PatchPlot::Crop> World::newFriendCrop() const
{
    return std::nullopt;
}

std::string World::seedTinSaved() const
{
    std::string text;
    for (std::size_t i = 0; i < seedTin.size(); ++i) {
        if (i > 0)
            text += ',';
        text += rawValue(seedTin[i]);
    }
    return text;
}

void World::setSeedTinSaved(const std::string& text)
{
    // The home crops always lead the tin; the friends' crops follow in the
    // stored order, repeats kept.
    std::vector<PatchPlot::Crop> tin(PatchPlot::homeCrops.begin(), PatchPlot::homeCrops.end());
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (const auto crop = parseCrop(std::string_view(text).substr(start, end - start)))
            if (std::find(PatchPlot::homeCrops.begin(), PatchPlot::homeCrops.end(), *crop) ==
                PatchPlot::homeCrops.end())
                tin.push_back(*crop);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    seedTin = std::move(tin);
}
