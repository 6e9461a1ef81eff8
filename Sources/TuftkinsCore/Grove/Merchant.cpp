#include "Grove/Merchant.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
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

bool World::callMerchant()
{
    const std::optional<Rect> floor = groveFloor();
    if (merchant || !floor)
        return false;
    Merchant m;
    // The side changes every seven seconds of world time.
    if ((static_cast<std::int64_t>(clock) / 7) % 2 == 1) {
        m.x = floor->x + floor->w + 60;
        m.facing = -1;
        m.target = floor->x + 0.7 * floor->w;
    } else {
        m.x = floor->x - 60;
        m.facing = 1;
        m.target = floor->x + 0.3 * floor->w;
    }
    merchant = m;
    merchantEvents.push_back(MerchantEvent::Arrived{});
    return true;
}

void World::updateMerchant(double dt)
{
    if (!merchant) {
        if (!nextMerchantAt) {
            nextMerchantAt = clock + 1500;
            return;
        }
        // A due visit waits while the user is away or busy, and nothing comes
        // while there is nothing to buy.
        if (clock > *nextMerchantAt && nextPurchase() && eventsAllowed && !calm && userActive && villageOn &&
            !compact()) {
            nextMerchantAt = clock + 1500;
            callMerchant();
        }
    }
    const std::optional<Rect> floor = groveFloor();
    if (!merchant || !floor)
        return;
    Merchant& m = *merchant;
    const auto approach = [&](double speed) {
        const double step = std::min(speed * dt, std::abs(m.target - m.x));
        m.x += m.target > m.x ? step : -step;
    };

    switch (m.phase) {
    case Merchant::Phase::arriving:
        if (std::abs(m.target - m.x) >= 2) {
            approach(46);
            break;
        }
        m.until = clock + 35;
        m.phase = Merchant::Phase::trading;
        for (const auto& cp : creatures) {
            Creature& c = *cp;
            if (c.job || c.play || c.groveTask || c.activity == Activity::airborne ||
                c.activity == Activity::dragged || c.activity == Activity::fly || c.activity == Activity::float_)
                continue;
            if (std::abs(c.pos.y - floor->y) > 4 || !(std::abs(c.pos.x - m.x) < 500) || !supportingSurface(c))
                continue;
            c.facing = c.pos.x < m.x ? 1 : -1;
            // Stops short of the cart.
            c.enter(Activity::walk, std::abs(m.x - c.pos.x) / std::max(c.species.walkSpeed, 1.0) * 0.7);
        }
        break;
    case Merchant::Phase::trading:
        // Only a sale that went through is kept: one refused for want of
        // room is tried again while the cart stays, like one that found
        // nothing affordable.
        if (!m.sold && clock > m.until - 25) {
            if (const std::optional<VillageItem> item = nextPurchase(); item && buy(*item))
                m.sold = item;
        }
        if (clock > m.until) {
            const bool leftSide = m.x < floor->x + floor->w / 2;
            m.facing = leftSide ? -1 : 1;
            m.target = leftSide ? floor->x - 80 : floor->x + floor->w + 80;
            m.phase = Merchant::Phase::leaving;
        }
        break;
    case Merchant::Phase::leaving:
        if (std::abs(m.target - m.x) < 2) {
            merchant.reset();
            merchantEvents.push_back(MerchantEvent::Left{});
            return;
        }
        approach(52);
        break;
    }
}

bool World::buy(VillageItem item)
{
    // The item must have somewhere to stand before any gem changes hands:
    // with the village full there is no sale and the item stays on offer
    // (a failed addHouse changes nothing).
    if (!addHouse(houseKey(item), 1, size(item), std::nullopt, std::nullopt, wallClock, std::nullopt))
        return false;
    for (const auto& [kind, count] : cost(item))
        grove->gems[std::string(rawValue(kind))] -= count;
    merchantEvents.push_back(MerchantEvent::Sold{item});
    return true;
}

void World::villageChoices(Creature& c, const Brain::Add& add)
{
    const std::optional<Rect> floor = groveFloor();
    if (!villageOn || !floor || std::abs(c.pos.y - floor->y) > 4 || c.job)
        return;
    const auto first = [&](std::string_view biome) -> std::optional<std::int64_t> {
        const auto& v = grove->village;
        auto it = std::find_if(v.begin(), v.end(), [&](const House& h) { return h.biome == biome; });
        if (it == v.end())
            return std::nullopt;
        return it - v.begin();
    };
    Creature* cp = &c;
    if (const auto well = first("item:well"); well && c.energy < 0.85)
        add("drink", 0.7, [this, cp, k = *well] { startAmenity(*cp, k, Amenity::well); });
    if (const auto spring = first("item:spring"); spring && c.energy < 0.6)
        add("soak", 1.2, [this, cp, k = *spring] { startAmenity(*cp, k, Amenity::spring); });
}

void World::startAmenity(Creature& c, std::int64_t house, Amenity kind)
{
    const std::optional<Rect> floor = groveFloor();
    if (!floor || house < 0 || house >= static_cast<std::int64_t>(grove->village.size()))
        return;
    const House& h = grove->village[static_cast<std::size_t>(house)];
    const double hx = floor->x + h.x * floor->w;
    if (kind == Amenity::spring) {
        c.targetX = hx + rng.range(-0.3 * h.w, 0.3 * h.w);
        c.groveTask = GroveVisit::Soak{house};
    } else {
        // Beside the well, on the creature's side.
        c.targetX = c.pos.x < hx ? hx - (h.w / 2 + 6) : hx + (h.w / 2 + 6);
        c.groveTask = GroveVisit::Drink{house};
    }
    c.enter(Activity::walk, 25);
}

void World::arriveAtAmenity(Creature& c, const GroveVisit& visit)
{
    if (visit.as<GroveVisit::Soak>()) {
        c.energy = std::min(c.energy + 0.6, 1.0);
        c.enter(Activity::pet, rng.range(6, 10));
        merchantEvents.push_back(MerchantEvent::Soak{c.id});
    } else if (visit.as<GroveVisit::Drink>()) {
        c.energy = std::min(c.energy + 0.25, 1.0);
        c.enter(Activity::react, c.animationLength(Activity::react) + 0.4);
        merchantEvents.push_back(MerchantEvent::Drink{c.id});
    }
}
