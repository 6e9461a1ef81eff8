#include "Grove/Grove.h"

#include "Engine/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

struct GroveKindInfo {
    std::string_view raw;
    std::string_view name;
    std::string_view power;
    double cost;
    bool brief;
};

// In tag order.
constexpr std::array<GroveKindInfo, 8> groveKindInfo{{
    {"sunberry", "Sunberry", "berries that put a spring back in tired Tuftkins", 1.0, false},
    {"bouncecap", "Bouncecap", "a trampoline cap", 1.0, false},
    {"lanternbloom", "Lanternbloom", "a night light Tuftkins gather around", 1.2, false},
    {"skyvine", "Skyvine", "a beanstalk ladder up the side of the screen", 1.4, false},
    {"snapjaw", "Snapjaw", "snaps at passers-by, and catches fireflies at night to feed the grove", 1.2, false},
    {"wishwillow", "Wishwillow", "a wish a day from level 3", 1.6, false},
    {"leafpile", "Leaf pile", "a pile of leaves to dive into", 1.0, true},
    {"puffball", "Dandelion clock", "a dandelion clock to blow", 1.0, true},
}};

const GroveKindInfo& groveInfo(GroveKind kind) { return groveKindInfo[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view rawValue(GroveKind kind) { return groveInfo(kind).raw; }

std::optional<GroveKind> parseGroveKind(std::string_view raw)
{
    for (GroveKind kind : allGroveKinds)
        if (groveInfo(kind).raw == raw)
            return kind;
    return std::nullopt;
}

std::string_view name(GroveKind kind) { return groveInfo(kind).name; }
std::string_view power(GroveKind kind) { return groveInfo(kind).power; }
double cost(GroveKind kind) { return groveInfo(kind).cost; }
bool isBrief(GroveKind kind) { return groveInfo(kind).brief; }

bool isPlainHouse(std::string_view biome) { return biome != "mine" && !biome.starts_with("item:"); }

// ---- Plants ----

std::int64_t GrovePlant::level() const
{
    std::int64_t l = 1;
    for (double t : thresholds)
        if (sparks >= t * ::cost(kind))
            ++l;
    return l;
}

double GrovePlant::levelProgress() const
{
    const std::int64_t l = level();
    if (l >= 5)
        return 1;
    const double c = ::cost(kind);
    const double lower = l == 1 ? 0 : thresholds[static_cast<std::size_t>(l - 2)] * c;
    const double upper = thresholds[static_cast<std::size_t>(l - 1)] * c;
    return std::clamp((sparks - lower) / (upper - lower), 0.0, 1.0);
}


std::optional<std::int64_t> Grove::plant(GroveKind kind) const
{
    auto it = std::find_if(plants.begin(), plants.end(), [&](const GrovePlant& p) { return p.kind == kind; });
    if (it == plants.end())
        return std::nullopt;
    return static_cast<std::int64_t>(it - plants.begin());
}

std::int64_t Grove::unlockedPlots() const
{
    return std::count_if(unlockAt.begin(), unlockAt.end(), [&](std::int64_t at) { return at <= tasks; });
}

std::optional<std::int64_t> Grove::nextUnlock() const
{
    for (std::int64_t at : unlockAt)
        if (at > tasks)
            return at;
    return std::nullopt;
}

std::vector<std::int64_t> Grove::fillPlots()
{
    std::vector<std::int64_t> added;
    while (static_cast<std::int64_t>(plants.size()) < unlockedPlots()) {
        auto kind = std::find_if(fillOrder.begin(), fillOrder.end(), [&](GroveKind k) { return !plant(k); });
        if (kind == fillOrder.end())
            break;
        const std::size_t n = plants.size();
        plants.push_back(GrovePlant{*kind, slots[std::min<std::size_t>(n, 5)]});
        added.push_back(static_cast<std::int64_t>(n));
    }
    return added;
}

// ---- Layout ----

namespace {

bool onBracket(GroveKind kind)
{
    return kind == GroveKind::bouncecap || kind == GroveKind::lanternbloom || kind == GroveKind::snapjaw ||
           kind == GroveKind::wishwillow;
}

// How high a bracket may climb on a tall screen.
double bracketCap(GroveKind kind)
{
    switch (kind) {
    case GroveKind::bouncecap: return 150;
    case GroveKind::lanternbloom: return 270;
    case GroveKind::snapjaw: return 390;
    default: return 520;
    }
}

}  // namespace

Vec2 Grove::size(std::int64_t i) const
{
    const GrovePlant& p = plants[static_cast<std::size_t>(i)];
    const bool corner = featured.has_value();
    const auto l = static_cast<double>(p.level());
    const double s = corner ? 0.42 * std::min(p.scale(), 1.1) : p.scale();
    switch (p.kind) {
    case GroveKind::bouncecap: return {54 * s, 46 * s};
    case GroveKind::lanternbloom: return {34 * s, 56 * s};
    case GroveKind::skyvine:
        // A ladder up the side of the screen: it grows taller, never wider.
        return corner ? Vec2{52, std::min(80 + 24 * (l - 1), 150.0)} : Vec2{84, 96 + 124 * (l - 1)};
    case GroveKind::snapjaw: return {40 * s, 44 * s};
    case GroveKind::wishwillow: return {90 * s, 96 * s};
    case GroveKind::leafpile: return {60, 24};
    case GroveKind::puffball: return {30, 48};
    case GroveKind::sunberry: return {34 * s, 40 * s};  // only in old records, until loading drops it
    }
    return {};
}

Vec2 Grove::base(std::int64_t i, const Rect& floor) const
{
    const GrovePlant& p = plants[static_cast<std::size_t>(i)];
    const Vec2 wh = size(i);
    if (featured) {
        if (p.kind == GroveKind::skyvine)
            return {floor.x + 34, floor.y};
        return {floor.x + wh.x / 2 + 24, floor.y};
    }
    if (p.kind == GroveKind::skyvine)
        return {floor.x + 40, floor.y};
    if (!onBracket(p.kind))
        return {floor.x + 112, floor.y};
    // On a short screen the brackets crowd down, but never below 120 points.
    const double u = floor.h - wh.y - 80;
    const double height = u < 120 ? 120 : std::min(u, bracketCap(p.kind));
    return {floor.x + 40 + wh.x / 2, floor.y + height};
}

std::optional<double> Grove::bracketReach(std::int64_t i) const
{
    if (featured || !onBracket(plants[static_cast<std::size_t>(i)].kind))
        return std::nullopt;
    return size(i).x + 58;
}

std::vector<GroveLedge> Grove::ledges(const Rect& floor, bool roofs) const
{
    std::vector<GroveLedge> out;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(plants.size()); ++i) {
        if (featured && *featured != i)
            continue;
        const GroveKind kind = plants[static_cast<std::size_t>(i)].kind;
        const Vec2 b = base(i, floor);
        const Vec2 wh = size(i);
        const double w = wh.x;
        const double h = wh.y;
        if (!featured && onBracket(kind))
            out.push_back({i, b.y, floor.x + 6, floor.x + w + 54, false});
        switch (kind) {
        case GroveKind::bouncecap:
            out.push_back({i, b.y + 0.92 * h, b.x - 0.38 * w, b.x + 0.38 * w, true});
            break;
        case GroveKind::skyvine: {
            const auto rungs = std::max<std::int64_t>(1, static_cast<std::int64_t>((h - 36) / 64));
            for (std::int64_t j = 0; j < rungs; ++j)
                out.push_back({i, b.y + 56 + 64 * static_cast<double>(j), b.x - 22, b.x + 34, false});
            break;
        }
        case GroveKind::wishwillow:
            out.push_back({i, b.y + 0.55 * h, b.x - 0.46 * w, b.x - 0.08 * w, false});
            out.push_back({i, b.y + 0.78 * h, b.x + 0.06 * w, b.x + 0.42 * w, false});
            break;
        default:
            break;
        }
    }
    if (!roofs)
        return out;
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(village.size()); ++k) {
        const House& house = village[static_cast<std::size_t>(k)];
        // A hot spring and lamp posts have nothing to stand on.
        if (house.biome == "item:spring" || house.biome == "item:lamps")
            continue;
        if (house.roofY && !(*house.roofY > 0))
            continue;
        const double cx = floor.x + house.x * floor.w;
        const double half = house.roofHalfW.value_or(0.3 * house.w);
        const double top = house.roofY.value_or(house.h - 4);
        out.push_back({-1 - k, floor.y + top, cx - half, cx + half, false});
    }
    return out;
}

// ---- Event queues ----

std::vector<GroveEvent> World::drainGroveEvents() { return std::exchange(groveEvents, {}); }

// ---- Grove: record, layout, feeding, corner plant ----

double World::groveNow() const { return wallClock > 0 ? wallClock : clock; }

void World::addMineIfDue()
{
    if (villageOn && !mineIndex() && grove->plants.size() >= 3)
        addHouse("mine", 1, {120, 66}, std::nullopt, std::nullopt, wallClock, std::nullopt);
}

void World::loadGrove(std::shared_ptr<Grove> loaded)
{
    grove = loaded ? std::move(loaded) : std::make_shared<Grove>();
    Grove& g = *grove;
    const auto count = [&] { return static_cast<std::int64_t>(g.plants.size()); };

    // Sunberries no longer grow: drop them and keep the featured plant by kind.
    std::optional<GroveKind> featuredKind;
    if (g.featured && *g.featured >= 0 && *g.featured < count()) {
        const GroveKind kind = g.plants[static_cast<std::size_t>(*g.featured)].kind;
        if (kind == GroveKind::sunberry)
            g.featured.reset();
        else
            featuredKind = kind;
    }
    std::erase_if(g.plants, [](const GrovePlant& p) { return p.kind == GroveKind::sunberry; });
    if (g.featured != -1)
        g.featured = featuredKind ? g.plant(*featuredKind) : std::nullopt;

    // Houses standing where the plants grow now move right, or go.
    std::vector<House> moved;
    auto keep = std::stable_partition(g.village.begin(), g.village.end(), [](const House& h) { return !(h.x < 0.36); });
    moved.assign(keep, g.village.end());
    g.village.erase(keep, g.village.end());
    for (House& h : moved) {
        if (const std::optional<double> spot = villageSpot(h.w)) {
            h.x = *spot;
            g.village.push_back(std::move(h));
        }
    }

    // One plain house at most: the last one, at the end.
    std::optional<House> plain;
    for (const House& h : g.village)
        if (isPlainHouse(h.biome))
            plain = h;
    if (plain) {
        std::erase_if(g.village, [](const House& h) { return isPlainHouse(h.biome); });
        g.village.push_back(std::move(*plain));
    }

    for (std::int64_t i : g.fillPlots())
        groveEvents.push_back(GroveEvent::Planted{i});
    rebuildGroveSurfaces();
    setSurfacesDirty();
    addMineIfDue();
}

std::vector<std::int64_t> World::feedGrove(double sparks)
{
    Grove& g = *grove;
    g.tasks += 1;
    std::vector<std::int64_t> grew;
    for (std::size_t i = 0; i < g.plants.size(); ++i) {
        GrovePlant& p = g.plants[i];
        const std::int64_t before = p.level();
        p.sparks += sparks;
        if (p.level() > before) {
            grew.push_back(static_cast<std::int64_t>(i));
            groveEvents.push_back(GroveEvent::LevelUp{static_cast<std::int64_t>(i), p.level()});
        }
    }
    for (std::int64_t i : g.fillPlots())
        groveEvents.push_back(GroveEvent::Planted{i});
    g.digCharges = std::min<std::int64_t>(g.digCharges + 1, 20);
    countTaskToday();
    groveEvents.push_back(GroveEvent::Fed{g.tasks, 0});
    rebuildGroveSurfaces();
    setSurfacesDirty();
    addMineIfDue();

    for (std::int64_t i : grew) {
        if (i < static_cast<std::int64_t>(g.plants.size()) && g.plants[static_cast<std::size_t>(i)].level() == 5) {
            if (std::find(pendingEvents.begin(), pendingEvents.end(), SpectacleKind::festival) == pendingEvents.end())
                pendingEvents.push_back(SpectacleKind::festival);
            break;
        }
    }
    return grew;
}

void World::updateGrove(double dt)
{
    if (rotateGrove)
        rotateGroveIfDue();
    const std::optional<Rect> floor = groveFloor();
    if (!floor)
        return;
    const std::optional<std::int64_t> snap = shownPlant(GroveKind::snapjaw);
    if (!snap)
        return;
    const double bx = grove->base(*snap, *floor).x;
    const double w = grove->size(*snap).x;

    // At night the snapjaw catches a firefly now and then, and the grove grows a little.
    if (isNight && rng.halfOpen(0, 1) < dt / 40) {
        for (GrovePlant& p : grove->plants)
            p.sparks += 0.12;
        groveEvents.push_back(GroveEvent::Chomp{*snap});
        rebuildGroveSurfaces();
    }

    for (const auto& cp : creatures) {
        Creature& c = *cp;
        if (c.job || c.activity == Activity::airborne || c.activity == Activity::dragged ||
            c.activity == Activity::fly || c.activity == Activity::float_)
            continue;
        if (std::abs(c.pos.y - floor->y) > 4 || c.activity != Activity::walk || !(std::abs(c.pos.x - bx) < 0.55 * w) ||
            !(clock - c.lastSnap > 25))
            continue;
        // Looked up last: it gathers every surface.
        if (!supportingSurface(c))
            continue;
        c.lastSnap = clock;
        groveEvents.push_back(GroveEvent::Chomp{*snap});
        c.groundOwner.reset();
        c.vel = {bx > c.pos.x ? -160.0 : 160.0, 420};
        c.animTime = 0;
        c.activity = Activity::airborne;
        c.timer = 5;
        events.push_back(WorldEvent::Startled{c.id});
    }
}

void World::checkWishwillow(std::int64_t day)
{
    const std::optional<std::int64_t> w = shownPlant(GroveKind::wishwillow);
    if (!w)
        return;
    GrovePlant& p = grove->plants[static_cast<std::size_t>(*w)];
    if (p.level() < 3 || p.lastWishDay == day)
        return;
    p.lastWishDay = day;
    wishes = std::min<std::int64_t>(wishes + 1, 3);
    groveEvents.push_back(GroveEvent::Wish{*w});
}

void World::groveHarvestBonus()
{
    for (GrovePlant& p : grove->plants)
        p.sparks += 0.5;
    rebuildGroveSurfaces();
}

void World::rebuildGroveSurfaces()
{
    const std::optional<Rect> floor = groveFloor();
    if (!floor) {
        groveLedges.clear();
        groveSurfaces.clear();
        return;
    }
    groveLedges = grove->ledges(*floor, villageOn);
    groveSurfaces.clear();
    groveSurfaces.reserve(groveLedges.size());
    for (std::size_t i = 0; i < groveLedges.size(); ++i) {
        const GroveLedge& l = groveLedges[i];
        groveSurfaces.push_back(
            Surface{OwnerRange::groveLedge.owner(static_cast<std::int64_t>(i)), Surface::Kind::plant, l.y, l.minX, l.maxX});
    }
    std::vector<double> spots;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(grove->plants.size()); ++i)
        if (!grove->featured || *grove->featured == i)
            spots.push_back(grove->base(i, *floor).x);
    setGardenSpots(std::move(spots));
}

bool World::groveBounce(Creature& c, const Surface& surface, double impact)
{
    if (!OwnerRange::groveLedge.contains(surface.ownerID))
        return false;
    const std::int64_t index = OwnerRange::groveLedge.index(surface.ownerID);
    if (index >= static_cast<std::int64_t>(groveLedges.size()))
        return false;
    const GroveLedge& ledge = groveLedges[static_cast<std::size_t>(index)];
    if (!ledge.bouncy || ledge.plot < 0 || ledge.plot >= static_cast<std::int64_t>(grove->plants.size()))
        return false;
    const auto level = static_cast<double>(grove->plants[static_cast<std::size_t>(ledge.plot)].level());
    c.vel.x = rng.range(-160, 160);
    c.vel.y = std::min(900 + 230 * level, std::max(1.05 * impact + 240, 1050.0));
    c.pos.y = surface.y + 1;
    c.groundOwner.reset();
    c.enter(Activity::airborne, 0);
    groveEvents.push_back(GroveEvent::Bounce{ledge.plot, c.id});
    lastCornerUse = groveNow();
    return true;
}

void World::rotateGroveIfDue()
{
    Grove& g = *grove;
    const double now = groveNow();
    if (!g.featured) {
        g.featured = -1;
        rebuildGroveSurfaces();
        setSurfacesDirty();
    }
    if (cornerShownAt == 0)
        cornerShownAt = now;
    const std::int64_t f = *g.featured;
    const bool shown = f >= 0 && f < static_cast<std::int64_t>(g.plants.size());
    // A long plant that nobody used for four minutes goes at once.
    if (shown && !isBrief(g.plants[static_cast<std::size_t>(f)].kind) &&
        now - std::max(lastCornerUse, cornerShownAt) > 240)
        g.nextCornerChange = now;
    if (g.nextCornerChange && *g.nextCornerChange > now)
        return;
    if (g.nextCornerChange && f >= 0) {
        g.featured = -1;
        g.nextCornerChange = now + rng.range(180, 480);
        rebuildGroveSurfaces();
        setSurfacesDirty();
        groveEvents.push_back(GroveEvent::CornerCleared{});
        return;
    }

    std::vector<GroveKind> pool;
    if (rng.halfOpen(0, 1) < 0.35)
        pool = {GroveKind::leafpile, GroveKind::puffball};
    else
        pool = {GroveKind::bouncecap, GroveKind::lanternbloom, GroveKind::skyvine, GroveKind::snapjaw,
                GroveKind::wishwillow};
    if (lastCornerKind)
        std::erase(pool, *lastCornerKind);
    const GroveKind kind = pool[static_cast<std::size_t>(rng.next() % pool.size())];
    std::optional<std::int64_t> i = g.plant(kind);
    if (!i) {
        g.plants.push_back(GrovePlant{kind, 0.16});
        i = static_cast<std::int64_t>(g.plants.size()) - 1;
    }
    g.featured = *i;
    lastCornerKind = kind;
    cornerShownAt = now;
    g.nextCornerChange = now + (isBrief(kind) ? rng.range(180, 260) : rng.range(480, 900));
    rebuildGroveSurfaces();
    setSurfacesDirty();
    groveEvents.push_back(GroveEvent::Planted{*i});
}

void World::rotateGroveNow()
{
    grove->featured = -1;
    grove->nextCornerChange.reset();
    rotateGroveIfDue();
}

void World::useUpCorner()
{
    grove->featured = -1;
    grove->nextCornerChange = groveNow() + rng.range(180, 420);
    rebuildGroveSurfaces();
    setSurfacesDirty();
}

std::optional<std::int64_t> World::shownPlant(GroveKind kind) const
{
    if (!grove->featured)
        return grove->plant(kind);
    const std::int64_t i = *grove->featured;
    if (i >= 0 && i < static_cast<std::int64_t>(grove->plants.size()) &&
        grove->plants[static_cast<std::size_t>(i)].kind == kind)
        return i;
    return std::nullopt;
}

std::optional<Rect> World::groveFloor() const
{
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

// ---- Gem mine, tasks of the day, festival ----

std::optional<std::int64_t> World::mineIndex() const
{
    const auto& village = grove->village;
    auto it = std::find_if(village.begin(), village.end(), [](const House& h) { return h.biome == "mine"; });
    if (it == village.end())
        return std::nullopt;
    return static_cast<std::int64_t>(it - village.begin());
}

bool World::finishDig(Creature& c)
{
    c.mining = false;
    Grove& g = *grove;
    if (g.digCharges < 1) {
        adventureEvents.push_back(AdventureEvent::Pebble{c.id});
        return false;
    }
    g.digCharges -= 1;
    const double u = rng.range(0, 1);
    const GemKind kind = u < 0.03   ? GemKind::starstone
                         : u < 0.15 ? GemKind::amethyst
                         : u < 0.35 ? GemKind::sapphire
                         : u < 0.62 ? GemKind::emerald
                                    : GemKind::amber;
    g.gems[std::string(rawValue(kind))] += 1;
    adventureEvents.push_back(AdventureEvent::GemFound{kind, c.id});
    c.enter(Activity::react, c.animationLength(Activity::react) + 0.4);
    return true;
}

std::string World::dayKey(double date)
{
    using namespace std::chrono;
    const auto days = static_cast<std::int64_t>(std::floor(date / 86400));
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return std::to_string(static_cast<int>(ymd.year())) + "-" + std::to_string(static_cast<unsigned>(ymd.month())) +
           "-" + std::to_string(static_cast<unsigned>(ymd.day()));
}

std::int64_t World::tasksToday() const
{
    return grove->todayKey == dayKey(wallClock + utcOffset) ? grove->todayTasks : 0;
}

void World::countTaskToday()
{
    Grove& g = *grove;
    const std::string key = dayKey(wallClock + utcOffset);
    if (g.todayKey != key) {
        g.todayKey = key;
        g.todayTasks = 0;
        g.festivalDone = false;
    }
    g.todayTasks += 1;
}

void World::checkLanternFestival(std::int64_t hour)
{
    if (hour < 19 || !isNight || tasksToday() < 8 || grove->festivalDone || spectacle)
        return;
    grove->festivalDone = true;
    if (std::find(pendingEvents.begin(), pendingEvents.end(), SpectacleKind::lanterns) == pendingEvents.end())
        pendingEvents.push_back(SpectacleKind::lanterns);
}
