#include "Garden/Garden.h"

#include "Engine/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// ---- Plant catalogue ----

namespace {

struct PlantKindInfo {
    std::string_view raw;
    std::string_view name;
    std::int64_t tier;
};

// Indexed by the kind's position in the catalogue.
constexpr std::array<PlantKindInfo, 19> plantKindInfo = {{
    {"tulip", "Tulip", 0},
    {"daisy", "Daisy", 0},
    {"carrot", "Carrot", 0},
    {"lavender", "Lavender", 0},
    {"strawberry", "Strawberry", 1},
    {"tomato", "Tomato", 1},
    {"cactus", "Cactus", 1},
    {"bluebell", "Bluebell", 1},
    {"sunflower", "Sunflower", 2},
    {"mushroom", "Mushroom", 2},
    {"cherryBlossom", "Cherry blossom", 2},
    {"frostbell", "Frostbell", 2},
    {"flytrap", "Venus flytrap", 2},
    {"moonflower", "Moonflower", 3},
    {"crystalRose", "Crystal rose", 3},
    {"starLily", "Star lily", 3},
    {"giantPumpkin", "Giant pumpkin", 4},
    {"wishingTree", "Wishing tree", 4},
    {"bonsai", "Bonsai", 4},
}};

constexpr std::array<double, 5> growTimeByTier = {150, 200, 280, 340, 420};

const PlantKindInfo& plantInfo(PlantKind kind)
{
    return plantKindInfo[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string_view rawValue(PlantKind kind)
{
    return plantInfo(kind).raw;
}

std::optional<PlantKind> parsePlantKind(std::string_view raw)
{
    for (PlantKind kind : allPlantKinds)
        if (plantInfo(kind).raw == raw)
            return kind;
    return std::nullopt;
}

std::string_view name(PlantKind kind)
{
    return plantInfo(kind).name;
}

std::int64_t rarity(PlantKind kind)
{
    return plantInfo(kind).tier;
}

std::string_view rarityName(PlantKind kind)
{
    return plantRarityNames[static_cast<std::size_t>(rarity(kind))];
}

double growTime(PlantKind kind)
{
    return growTimeByTier[static_cast<std::size_t>(rarity(kind))];
}

bool isGiant(PlantKind kind)
{
    return kind > PlantKind::starLily;
}

bool isProduce(PlantKind kind)
{
    return kind == PlantKind::strawberry || kind == PlantKind::carrot || kind == PlantKind::tomato ||
           kind == PlantKind::giantPumpkin;
}

std::optional<std::set<std::int64_t>> season(PlantKind kind)
{
    switch (kind) {
    case PlantKind::cherryBlossom: return std::set<std::int64_t>{3, 4, 5};
    case PlantKind::frostbell: return std::set<std::int64_t>{12, 1, 2};
    default: return std::nullopt;
    }
}

std::optional<std::string_view> seasonName(PlantKind kind)
{
    switch (kind) {
    case PlantKind::cherryBlossom: return "spring";
    case PlantKind::frostbell: return "winter";
    case PlantKind::moonflower: return "night";
    default: return std::nullopt;
    }
}

bool nightOnly(PlantKind kind)
{
    return kind == PlantKind::moonflower;
}

std::int64_t Plant::stage() const
{
    if (growth >= 1)
        return 4;
    if (growth >= 0.6)
        return 3;
    if (growth >= 0.33)
        return 2;
    if (growth >= 0.1)
        return 1;
    return 0;
}

bool Plant::isSpecial() const
{
    return golden || kind >= PlantKind::moonflower;
}

// ---- Window box ----

std::optional<Plant> GardenBox::giant() const
{
    const std::optional<Plant>& middle = plants[1];
    if (middle && isGiant(middle->kind))
        return middle;
    return std::nullopt;
}

std::vector<std::int64_t> GardenBox::activeSlots() const
{
    std::vector<std::int64_t> out;
    for (auto [i, end] = activeSlotRange(); i < end; ++i)
        out.push_back(i);
    return out;
}

std::pair<std::int64_t, std::int64_t> GardenBox::activeSlotRange() const
{
    // A giant fills the middle slot alone.
    if (giant())
        return {1, 2};
    return {0, slots};
}

std::vector<Plant> GardenBox::planted() const
{
    if (auto g = giant())
        return {*g};
    std::vector<Plant> result;
    for (const auto& plant : plants)
        if (plant)
            result.push_back(*plant);
    return result;
}

bool GardenBox::allBloomed() const
{
    if (auto g = giant())
        return g->growth >= 1;
    return std::all_of(plants.begin(), plants.end(), [](const auto& p) { return p && p->growth >= 1; });
}

double GardenBox::progress() const
{
    if (auto g = giant())
        return std::min(g->growth, 1.0);
    double sum = 0;
    for (const auto& plant : plants)
        if (plant)
            sum += std::min(plant->growth, 1.0);
    return sum / static_cast<double>(slots);
}

// ---- Sprouts ----

std::int64_t MossSprout::stage() const
{
    if (growth >= 1)
        return 2;
    if (growth >= 0.35)
        return 1;
    return 0;
}

std::string_view rawValue(MossSprout::Kind kind)
{
    switch (kind) {
    case MossSprout::Kind::daisy: return "daisy";
    case MossSprout::Kind::mushroom: return "mushroom";
    case MossSprout::Kind::berries: return "berries";
    case MossSprout::Kind::dandelion: return "dandelion";
    case MossSprout::Kind::friendBloom: return "friendBloom";
    }
    return "daisy";
}

std::optional<MossSprout::Kind> parseMossSproutKind(std::string_view raw)
{
    for (MossSprout::Kind kind : MossSprout::allKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

// ---- Window flags as JSON ----

namespace {

const nlohmann::json& requiredNumber(const nlohmann::json& j, const char* key)
{
    const nlohmann::json& value = j.at(key);
    if (!value.is_number())
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" must be a number", &value);
    return value;
}

// Whole numbers only: 3 and 3.0 are accepted, 3.5 and 1e300 are not.
std::int64_t requiredInteger(const nlohmann::json& j, const char* key)
{
    const nlohmann::json& value = requiredNumber(j, key);
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    } else {
        const double d = value.get<double>();
        // 2^63 is the first double past the largest int64.
        if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<std::int64_t>(d);
    }
    throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" must be a whole number", &value);
}

}  // namespace

void to_json(nlohmann::json& j, const WinFlag& flag)
{
    j = nlohmann::json{{"windowID", flag.windowID}, {"offset", flag.offset}, {"day", flag.day}, {"tint", flag.tint}};
}

void from_json(const nlohmann::json& j, WinFlag& flag)
{
    if (!j.is_object())
        throw nlohmann::json::type_error::create(302, "a window flag must be an object", &j);
    WinFlag decoded;
    decoded.windowID = requiredInteger(j, "windowID");
    decoded.offset = requiredNumber(j, "offset").get<double>();
    decoded.day = requiredInteger(j, "day");
    decoded.tint = requiredInteger(j, "tint");
    flag = decoded;
}

// ---- World: window-box garden ----

std::vector<GardenEvent> World::drainGardenEvents()
{
    return std::exchange(gardenEvents, {});
}

// ---- World: sprouts ----

std::vector<SproutEvent> World::drainSproutEvents()
{
    return std::exchange(sproutEvents, {});
}
