#include "Grove/Merchant.h"

#include "Engine/World.h"

#include <algorithm>
#include <utility>

namespace {

struct GemInfo {
    std::string_view raw;
    std::string_view name;
};

// In tag order.
constexpr std::array<GemInfo, 5> gemInfo{{
    {"amber", "Amber"},
    {"emerald", "Emerald"},
    {"sapphire", "Sapphire"},
    {"amethyst", "Amethyst"},
    {"starstone", "Starstone"},
}};

struct ItemInfo {
    std::string_view raw;
    std::string_view name;
    Vec2 size;
};

// In tag order.
constexpr std::array<ItemInfo, 5> itemInfo{{
    {"lamps", "Lamp posts", {150, 60}},
    {"well", "Stone well", {66, 72}},
    {"spring", "Hot spring", {120, 36}},
    {"windmill", "Windmill", {78, 150}},
    {"arch", "Flower arch", {90, 96}},
}};

std::size_t tag(GemKind kind) { return static_cast<std::size_t>(kind); }
std::size_t tag(VillageItem item) { return static_cast<std::size_t>(item); }

}  // namespace

std::string_view rawValue(GemKind kind) { return gemInfo[tag(kind)].raw; }
std::string_view name(GemKind kind) { return gemInfo[tag(kind)].name; }

std::optional<GemKind> parseGemKind(std::string_view raw)
{
    for (GemKind kind : allGemKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

std::string_view rawValue(VillageItem item) { return itemInfo[tag(item)].raw; }
std::string_view name(VillageItem item) { return itemInfo[tag(item)].name; }
Vec2 size(VillageItem item) { return itemInfo[tag(item)].size; }
std::string houseKey(VillageItem item) { return "item:" + std::string(rawValue(item)); }

std::optional<VillageItem> parseVillageItem(std::string_view raw)
{
    for (VillageItem item : allVillageItems)
        if (rawValue(item) == raw)
            return item;
    return std::nullopt;
}

const std::map<GemKind, std::int64_t>& cost(VillageItem item)
{
    static const std::array<std::map<GemKind, std::int64_t>, 5> costs{{
        {{GemKind::amber, 3}},
        {{GemKind::emerald, 2}, {GemKind::amber, 2}},
        {{GemKind::sapphire, 2}, {GemKind::amber, 3}},
        {{GemKind::amethyst, 2}, {GemKind::emerald, 1}},
        {{GemKind::starstone, 1}},
    }};
    return costs[tag(item)];
}

// ---- Event queues ----

std::vector<MerchantEvent> World::drainMerchantEvents() { return std::exchange(merchantEvents, {}); }
std::vector<AdventureEvent> World::drainAdventureEvents() { return std::exchange(adventureEvents, {}); }

// ---- Merchant and village amenities ----

bool World::owns(VillageItem item) const
{
    const std::string key = houseKey(item);
    return std::any_of(grove->village.begin(), grove->village.end(), [&](const House& h) { return h.biome == key; });
}

bool World::canAfford(VillageItem item) const
{
    for (const auto& [kind, count] : cost(item)) {
        auto it = grove->gems.find(std::string(rawValue(kind)));
        const std::int64_t have = it == grove->gems.end() ? 0 : it->second;
        if (have < count)
            return false;
    }
    return true;
}

std::optional<VillageItem> World::nextPurchase() const
{
    for (VillageItem item : allVillageItems)
        if (!owns(item) && canAfford(item))
            return item;
    return std::nullopt;
}

// seam(grove): the merchant does not travel until its visit is built.
bool World::callMerchant()
{
    return false;
}

// seam(grove): nothing to do until the merchant's visit is built.
void World::updateMerchant(double) {}

// seam(grove): nothing is sold until the merchant's visit is built.
void World::buy(VillageItem) {}

// seam(grove): the village offers nothing until its amenities are built.
void World::villageChoices(Creature&, const Brain::Add&) {}

// seam(grove): no amenity visits until the amenities are built.
void World::startAmenity(Creature&, std::int64_t, Amenity) {}

// seam(grove): nothing happens on arrival until the amenities are built.
void World::arriveAtAmenity(Creature&, const GroveVisit&) {}
