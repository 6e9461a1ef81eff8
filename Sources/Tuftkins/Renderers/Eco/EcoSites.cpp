// The per-frame work-site pass: one site per working creature beside its
// job's window, with the shelf (or island), its moss, decor and lantern, and
// the window box with its harvest.

#include "Renderers/Eco/EcoFX.h"

#include "Effects.h"
#include "Engine/AsciiText.h"
#include "IslandArt.h"
#include "MossArt.h"
#include "Overlay/OverlayGeometry.h"
#include "Overlay/OverlayStage.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

double siteRound(double v)
{
    return std::round(v);  // halves away from zero
}

PropArt::PlantKind ecoPlantKind(PlantKind kind)
{
    return static_cast<PropArt::PlantKind>(static_cast<std::uint8_t>(kind));
}

// The plain shelf's painter, of the two that share its name.
constexpr auto plainShelf = static_cast<std::shared_ptr<const Image> (*)(Biome::ShelfStyle, int)>(&PropArt::shelf);

Biome::ShelfStyle ecoShelfStyle(ShelfStyle style)
{
    return static_cast<Biome::ShelfStyle>(static_cast<std::uint8_t>(style));
}

bool shelfOnRight(const Job& job)
{
    return !job.shelfSide || *job.shelfSide >= 0;
}

std::uint64_t siteSeed(const Creature& c, const Job& job)
{
    if (job.windowID)
        return static_cast<std::uint64_t>(std::llabs(*job.windowID));
    return static_cast<std::uint64_t>(std::llabs(c.id * 7919));
}

std::string siteLayerName(std::int64_t id, const char* field)
{
    return "props[" + std::to_string(id) + "]." + field;
}

void ecoDropLayer(EcoFX::LayerRef& layer)
{
    if (layer)
        layer->removeFromSuperlayer();
    layer.reset();
}

// The window a site stands by: its shelf's (not one on a screen's side),
// or the one whose top the worker's spot is on; none for a spot on the floor.
std::optional<std::int64_t> siteWindow(const Job& job, bool onShelf)
{
    if (onShelf)
        return job.wall || job.snail ? std::nullopt : job.windowID;
    if (job.spotWindow)
        return job.spotWindow->id;
    return std::nullopt;
}

// Takes a site off the screen at once, keeping what it has counted: its
// window went (to another desktop, say), and the site comes back with it.
void putAway(EcoFX::PropState& s)
{
    for (EcoFX::LayerRef* layer : {&s.shelf, &s.lantern, &s.extra, &s.extra2, &s.decor, &s.moss, &s.flag, &s.weatherLayer})
        ecoDropLayer(*layer);
    s.decorPicture.clear();
    s.mossPicture.clear();
    s.extraPicture.clear();
    s.weatherPicture.clear();
    for (const auto& helper : s.helpers)
        helper->removeFromSuperlayer();
    s.helpers.clear();
    if (s.build)
        s.build->removeFromSuperlayer();
    s.item->removeFromSuperlayer();
}

struct EcoRoofSpot {
    double y, half;
};

EcoRoofSpot ecoRoofOf(Biome biome)
{
    switch (static_cast<Biome::Case>(biome)) {
    case Biome::meadow: return {132, 15};
    case Biome::snow: return {78, 15};
    case Biome::desert: return {96, 24};
    case Biome::jungle: return {117, 12};
    case Biome::glowshroom: return {117, 15};
    case Biome::crystal: return {0, 0};
    case Biome::cherry: return {132, 15};
    case Biome::autumn: return {132, 15};
    case Biome::sky: return {0, 0};
    }
    return {0, 0};
}

}  // namespace

PropArt::BoxSlots EcoFX::boxSlots(const GardenBox& box)
{
    PropArt::BoxSlots out;
    for (std::size_t i = 0; i < out.size() && i < box.plants.size(); ++i)
        if (const auto& p = box.plants[i])
            out[i] = PropArt::BoxPlant{ecoPlantKind(p->kind), p->growth, p->water, p->bug, p->golden};
    return out;
}

void EcoFX::updateProps()
{
    const double now = now_();
    const auto& screens = overlay_.screenRefs();
    std::set<std::int64_t> working;

    for (const auto& ref : world_.creatures) {
        Creature& c = *ref;
        updateBalloon(c);
        if (!c.job)
            continue;
        working.insert(c.id);
        Job& job = *c.job;
        const std::optional<Surface> shelf = world_.jobShelf(job, c.id);
        const std::optional<Vec2> anchor = world_.jobAnchor(job, c.id);
        // The window the site stands by is gone, or a window in front covers
        // where the site stands (it would hang over that window): so is the
        // site, till it comes back. Neither a shelf nor a spot: the site stays
        // as it was until one of them comes back. Without screens there is
        // nowhere to draw it.
        const std::optional<Vec2> place =
            anchor ? anchor
                   : shelf ? std::optional<Vec2>(Vec2{shelf->minX + (shelf->maxX - shelf->minX) * 0.5, shelf->y})
                           : std::nullopt;
        const auto it = props_.find(c.id);
        const std::optional<std::int64_t> by = place ? siteWindow(job, shelf.has_value())
                                               : it != props_.end() ? it->second.window
                                                                    : std::nullopt;
        if (by && (!world_.windows.contains(*by) ||
                   (place && OverlayGeometry::coveredInFront(world_.windows, world_.windowOrder, *by, *place)))) {
            if (it != props_.end()) {
                putAway(it->second);
                it->second.window = by;
            }
            continue;
        }
        if (!place || screens.empty())
            continue;
        const Vec2 a = *place;
        const std::size_t si = overlay_.screenIndex({a.x, a.y + 1});
        const Vec2 origin{screens[si].frame.x, screens[si].frame.y};

        // The site is brought up to date in place: a copy of it each tick
        // (its layers, pictures and counters) cost more than the pass itself.
        const auto [site, fresh] = props_.try_emplace(c.id);
        PropState& s = site->second;
        if (fresh) {
            s.screen = si;
            s.item = stage::Layer::make();
            s.item->setName(siteLayerName(c.id, "item"));
        }
        s.lingerUntil.reset();
        // A new job (the creature worked before and its box still lingered)
        // counts its own blooms, celebrates its own harvest and builds its own house.
        if (s.jobSeed != job.seed) {
            s.jobSeed = job.seed;
            s.recorded = 0;
            s.celebrated = false;
            s.lastBiome.reset();
            s.lastBlocks = 0;
            s.project.reset();
            s.doneCelebrated = false;
            s.buildPicture.clear();
        }

        if (!shelf) {
            if (s.shelf) {
                for (LayerRef* layer : {&s.shelf, &s.lantern, &s.extra, &s.extra2, &s.decor, &s.moss})
                    ecoDropLayer(*layer);
                s.decorPicture.clear();
                s.mossPicture.clear();
            }
            updateBuild(s, c, job, anchor->y, anchor->x - 90 * job.propSide, si, origin);
        } else {
            siteShelf(s, c, job, *shelf, si, origin, now);
            updateShelfExtra(c.id, s, job, *shelf, si, origin);
            const double width = shelf->maxX - shelf->minX;
            const double buildX = shelfOnRight(job) ? shelf->minX + 0.3 * width : shelf->maxX - 0.3 * width;
            updateBuild(s, c, job, shelf->y, buildX, si, origin);
            siteAfterBuild(c.id, s, job, *shelf, si, origin, now);
        }

        if (job.bounceAt && job.bounceSpot && s.lastBounce != job.bounceAt) {
            s.lastBounce = job.bounceAt;
            springMushroom(*job.bounceSpot - origin, si);
        }

        if (anchor) {
            siteBox(s, c, job, *anchor, si, origin, now);
            s.anchorX = anchor->x;
        }
        s.screen = si;
        s.window = siteWindow(job, shelf.has_value());
    }
    dropRidesOfGoneCreatures();

    for (auto it = props_.begin(); it != props_.end();) {
        if (working.count(it->first)) {
            ++it;
            continue;
        }
        bool keep = false;
        dropSite(it->first, it->second, now, keep);
        it = keep ? std::next(it) : props_.erase(it);
    }

    for (const auto& ref : world_.creatures)
        if (ref->job && ref->job->shelfSide)
            if (const auto it = props_.find(ref->id); it != props_.end())
                it->second.wasOnShelf = true;
}

void EcoFX::dropSite(std::int64_t /*id*/, PropState& s, double now, bool& keep)
{
    const auto fadeAway = [this](LayerRef& layer, double seconds) {
        if (layer)
            fadeOut(layer, seconds);
        layer.reset();
    };
    fadeAway(s.shelf, 0.4);
    fadeAway(s.moss, 0.4);
    s.mossPicture.clear();
    s.mossSince = 0;
    fadeAway(s.decor, 0.4);
    s.decorPicture.clear();
    if (s.build) {
        if (s.lastBiome && s.lastBlocks >= 4)
            handOffHouse(s);
        fadeAway(s.build, 0.8);
        s.buildPicture.clear();
    }
    for (auto& h : s.helpers)
        fadeOut(h, 0.4);
    s.helpers.clear();
    fadeAway(s.flag, 0.3);
    fadeAway(s.weatherLayer, 0.4);
    s.weatherPicture.clear();
    fadeAway(s.lantern, 0.4);
    fadeAway(s.extra, 0.5);
    fadeAway(s.extra2, 0.5);

    // A box beside a window without a shelf stays a minute after the job,
    // while its window does; one on a shelf goes with its shelf.
    if (!s.lingerUntil)
        s.lingerUntil = now + (s.wasOnShelf ? 0 : 60);
    const bool windowGone = s.window && !world_.windows.contains(*s.window);
    if (now < *s.lingerUntil && !windowGone && s.item->superlayer()) {
        keep = true;
        return;
    }
    if (windowGone)
        s.item->removeFromSuperlayer();
    else
        fadeOut(s.item, 0.8);
    if (!s.harvest.empty())
        hooks_.onGardenChange();
}

void EcoFX::handOffHouse(const PropState& s)
{
    if (!world_.villageOn || !s.lastBiome)
        return;
    const Biome biome = *s.lastBiome;
    const std::string raw(biome.rawValue());
    const auto sprite = hooks_.houseSprite(raw);
    const Vec2 size = sprite ? Vec2{sprite->x * 3, sprite->y * 3} : Vec2{};
    const EcoRoofSpot roof = ecoRoofOf(biome);
    world_.addHouse(raw, s.lastBlocks, size, s.project, hooks_.dayText(), hooks_.unixTime(),
                    HouseRoof{roof.y, roof.half});
}

// ---- Shelf, moss, island and lantern ----

void EcoFX::siteShelf(PropState& s, const Creature& c, Job& job, const Surface& S, std::size_t si, Vec2 origin,
                      double now)
{
    const auto& screens = overlay_.screenRefs();
    const auto& root = screens[si].root;
    const double width = S.maxX - S.minX;
    const int px = std::max(8, static_cast<int>(siteRound(width / 3)));
    const std::uint64_t seed = siteSeed(c, job);
    const bool right = shelfOnRight(job);
    const double sx = right ? 1 : -1;
    const stage::Point P{siteRound(S.minX - origin.x) + (right ? 0 : width), siteRound(S.y - origin.y)};
    const stage::Transform mirror = stage::Transform::scale(sx, 1);

    static constexpr ShelfStyle islandStyles[] = {ShelfStyle::plank, ShelfStyle::stone, ShelfStyle::leaf,
                                                  ShelfStyle::cloud, ShelfStyle::mushroom};
    if (!s.biome && world_.villageOn &&
        std::find(std::begin(islandStyles), std::end(islandStyles), job.shelfStyle) != std::end(islandStyles))
        s.biome = Biome::pick(ecoShelfStyle(job.shelfStyle), seed, static_cast<int>(world_.month));

    // A shelf is an island in the village and a plain shelf of its style
    // elsewhere; a new picture or a new screen is a new layer.
    const bool same = s.biome ? s.shelfPicture.matches(&IslandArt::body, *s.biome, px, seed)
                              : s.shelfPicture.matches(plainShelf, ecoShelfStyle(job.shelfStyle), px);
    if (!(s.shelf && same && s.screen == si)) {
        const bool first = !s.shelf;
        ecoDropLayer(s.shelf);
        if (s.screen != si) {
            ecoDropLayer(s.moss);
            s.mossPicture.clear();
        }
        auto layer = pixelLayer(si, {0, 1}, siteLayerName(c.id, "shelf"));
        setImage(layer, s.biome ? s.shelfPicture.paint(&IslandArt::body, *s.biome, px, seed)
                                : s.shelfPicture.paint(plainShelf, ecoShelfStyle(job.shelfStyle), px));
        // A carpet is woven anew over the new shelf at once.
        s.carpetPicture.clear();
        root->insertSublayer(layer, 0);
        if (first) {
            popIn(layer);
            overlay_.burst({Effects::dust()}, si, {S.minX - origin.x + width * 0.5, S.y - origin.y}, 3, {-40, 40},
                           {-6, 6}, 0.5);
        }
        s.shelf = layer;
        s.shelfPx = px;
        if (s.mossSince == 0)
            s.mossSince = now;
    }
    if (s.shelf->transform() != mirror)
        s.shelf->setTransform(mirror);
    s.shelf->setAnchorPoint({0, 1});
    setPositionIfChanged(s.shelf, P);

    // Moss grows over a quarter hour on a coding session, four minutes on a hobby.
    const double T = job.kind == Job::Kind::claude ? 900 : 240;
    const double g = std::clamp((now - s.mossSince) / T, 0.0, 1.0);
    const int length = std::max(4, 2 * static_cast<int>(px * (0.25 + 0.75 * g) * 0.5));
    // It thickens in fifths of its growth: a carpet is painted anew when it
    // grows a pixel or a fifth, not on every tick.
    const double fifths = std::floor(g * 5) / 5;
    if (g > 0.04) {
        if (!s.moss) {
            s.moss = pixelLayer(si, {0, 0}, siteLayerName(c.id, "moss"));
            s.moss->setZPosition((s.shelf ? s.shelf->zPosition() : 0) + 0.05);
            root->addSublayer(s.moss);
            s.mossPicture.clear();
        }
        if (const auto image = repaint(s.mossPicture, &MossArt::carpet, length, fifths * 0.8 + 0.12, seed + 77,
                                       world_.isNight, world_.mossThirsty(), false))
            setImage(s.moss, *image);
    }
    if (s.moss) {
        if (s.moss->transform() != mirror)
            s.moss->setTransform(mirror);
        setPositionIfChanged(s.moss, {(right ? S.minX : S.maxX) - origin.x, P.y - 9});
    }

    if (!s.biome)
        return;
    // A new picture, or a new screen, is a new layer.
    if (!s.decor || s.decor->superlayer() != root ||
        !s.decorPicture.matches(&IslandArt::decor, *s.biome, px, seed, world_.isNight)) {
        const bool first = !s.decor;
        ecoDropLayer(s.decor);
        auto layer = pixelLayer(si, {0, 0}, siteLayerName(c.id, "decor"));
        setImage(layer, s.decorPicture.paint(&IslandArt::decor, *s.biome, px, seed, world_.isNight));
        root->insertSublayer(layer, 0);
        if (first)
            popIn(layer);
        s.decor = layer;
    }
    if (s.decor->transform() != mirror)
        s.decor->setTransform(mirror);
    s.decor->setAnchorPoint({0, 0});
    setPositionIfChanged(s.decor, P);
    if (now >= s.nextAmbient) {
        s.nextAmbient = now + uniform(1.4, 3.2);
        islandAmbient(*s.biome, si, S, origin);
    }
    if (job.phase == Job::Phase::working && now >= s.nextCritter) {
        // The first due time of a site only schedules.
        if (s.nextCritter > 0)
            spawnCritter(*s.biome, si, S, origin, !right);
        s.nextCritter = now + uniform(25, 70);
    }
}

void EcoFX::siteAfterBuild(std::int64_t id, PropState& s, const Job& job, const Surface& S, std::size_t si, Vec2 origin, double now)
{
    const bool right = shelfOnRight(job);
    if (job.shelfStyle == ShelfStyle::carpet) {
        const int phase = static_cast<int>(now * 7) % 8;
        if (s.shelf)
            if (const auto image = repaint(s.carpetPicture, &PropArt::carpet, std::max(s.shelfPx, 12), phase))
                setImage(s.shelf, *image);
        if (s.shelf) {
            const stage::Point p = s.shelf->position();
            const double liftedY = siteRound(S.y - origin.y) + 6;
            if (p.y != liftedY)
                s.shelf->setPosition({p.x, liftedY});
        }
    }
    if (job.shelfStyle == ShelfStyle::swing && s.swingBoostUntil > now && s.extra)
        s.extra->setTransform(stage::Transform::rotation(std::sin(now * 4) * 0.08));

    if (job.phase == Job::Phase::working && now >= s.nextBird) {
        if (s.nextBird > 0 && job.shelfStyle != ShelfStyle::snail)
            spawnBird(s, job.shelfSide.value_or(1));
        s.nextBird = now + uniform(45, 110);
    }

    const int hour = localHour();
    if (hour >= 19 || hour <= 5) {
        const auto& screens = overlay_.screenRefs();
        if (!s.lantern) {
            s.lantern = pixelLayer(si, {0.5, 1}, siteLayerName(id, "lantern"));
            setImage(s.lantern, PropArt::lantern());
            s.lantern->setShadow({1.0, 0.8, 0.35, 1}, 0.9, 9, {0, 0});
            screens[si].root->addSublayer(s.lantern);
            popIn(s.lantern);
        }
        const double x = right ? S.maxX - 12 : S.minX + 12;
        setPositionIfChanged(s.lantern, {siteRound(x - origin.x), siteRound(S.y - origin.y - 9)});
    } else {
        ecoDropLayer(s.lantern);
    }
}

// ---- Window box ----

EcoFX::SlotPoint EcoFX::slotPoint(const PropState& s, int slot, const Job* job) const
{
    const std::size_t i = static_cast<std::size_t>(std::clamp(slot, 0, 2));
    const stage::Rect f = s.item->frame();
    SlotPoint out;
    out.x = f.x + f.width / 2 + (PropArt::slotCenters[i] - 19) * 3;
    out.soil = f.y + 18;
    out.top = out.soil + 3;
    if (job && i < job->garden.plants.size())
        if (const auto& p = job->garden.plants[i])
            out.top = out.soil + 3 * static_cast<double>(PropArt::plantRows(ecoPlantKind(p->kind), p->growth).size());
    return out;
}

void EcoFX::siteBox(PropState& s, const Creature& c, const Job& job, Vec2 A, std::size_t si, Vec2 origin, double now)
{
    const auto& screens = overlay_.screenRefs();
    const GardenBox& box = job.garden;
    const auto picture = repaint(s.boxPicture, &PropArt::windowBox, PropArt::boxLook(boxSlots(box)));
    if (picture || !s.item->superlayer() || s.screen != si) {
        const bool had = s.item->superlayer() != nullptr;
        s.item->removeFromSuperlayer();
        s.item->setSmoothScaling(false);
        s.item->setAnchorPoint({0.5, 0});
        if (picture)
            setImage(s.item, *picture);
        screens[si].root->addSublayer(s.item);
        if (had && picture)
            overlay_.burst({Effects::sparkle()}, si, {A.x - origin.x, A.y - origin.y + s.item->bounds().height}, 2,
                           {-14, 14}, {4, 16}, 0.6);
        if (!had)
            popIn(s.item);
    }
    const stage::Point B{siteRound(A.x - origin.x), siteRound(A.y - origin.y)};
    setPositionIfChanged(s.item, B);
    const double H = s.item->bounds().height;

    if (job.beat() != s.beat) {
        s.beat = job.beat();
        if (box.lastAction)
            gardenEffect(*box.lastAction, s, job);
    }

    // Every bloom of the job is recorded here once, in order.
    while (s.recorded < box.bloomed.size()) {
        const Plant& plant = box.bloomed[s.recorded];
        ++s.recorded;
        if (hooks_.recordPlant(plant)) {
            overlay_.showBubble("New seed: " + std::string(name(plant.kind)) + "! (" +
                                    std::string(rarityName(plant.kind)) + ", " +
                                    std::to_string(hooks_.kindsFound()) + "/" +
                                    std::to_string(PropArt::plantKindCount) + ")",
                                c.id, 5);
        } else if (plant.golden) {
            overlay_.showBubble("Ooh, a golden " + asciiLowercased(name(plant.kind)) + "!", c.id, 4);
        }
        hooks_.onGardenChange();
    }

    s.harvest.clear();
    for (const Plant& p : box.planted())
        if (p.growth >= 1)
            s.harvest.push_back(p);
    int rows = 0;
    for (const auto& p : box.plants)
        if (p)
            rows = std::max(rows, static_cast<int>(PropArt::plantRows(ecoPlantKind(p->kind), p->growth).size()));
    s.contentRows = rows > 0 ? rows : 1;

    const auto holds = [&](auto pred) { return std::any_of(s.harvest.begin(), s.harvest.end(), pred); };
    const auto isKind = [](PlantKind k) { return [k](const Plant& p) { return p.kind == k; }; };
    std::string glow;
    if (holds(isKind(PlantKind::moonflower)))
        glow = "moon";
    else if (holds([](const Plant& p) { return p.golden; }))
        glow = "gold";
    else if (holds(isKind(PlantKind::crystalRose)) || holds(isKind(PlantKind::starLily)))
        glow = "crystal";
    else if (holds(isKind(PlantKind::wishingTree)))
        glow = "gold";
    if (glow != s.glow) {
        s.glow = glow;
        stage::Color colour{0, 0, 0, 0};
        if (glow == "moon")
            colour = {0.85, 0.8, 1.0, 1};
        else if (glow == "gold")
            colour = {1.0, 0.85, 0.3, 1};
        else if (glow == "crystal")
            colour = {0.6, 0.95, 1.0, 1};
        s.item->setShadow(colour, glow.empty() ? 0 : 0.9, 8, {0, 0});
    }

    if ((holds([](const Plant& p) { return p.golden; }) || holds(isKind(PlantKind::starLily))) &&
        now >= s.nextSparkle) {
        s.nextSparkle = now + uniform(2.5, 4.5);
        overlay_.burst({Effects::sparkle(), Effects::smallStar()}, si, {B.x, B.y + H}, 2, {-40, 40}, {-30, 10}, 0.8);
    }
    const int hour = localHour();
    if ((hour >= 19 || hour <= 5) && !box.planted().empty() && now >= s.nextFirefly) {
        s.nextFirefly = now + uniform(1.5, 3.5);
        spawnFirefly(s);
    }
    if (!s.harvest.empty()) {
        double& next = nextButterfly_[c.id];
        if (now >= next) {
            next = now + uniform(5, 10);
            spawnButterfly(s);
        }
    }

    if ((job.phase == Job::Phase::finished || job.phase == Job::Phase::leaving) && !s.celebrated) {
        s.celebrated = true;
        const Plant* best = nullptr;
        std::int64_t bestScore = -1;
        for (const Plant& p : s.harvest) {
            const std::int64_t score = rarity(p.kind) + (p.golden ? 10 : 0);
            if (score > bestScore) {
                bestScore = score;
                best = &p;
            }
        }
        if (best && (best->isSpecial() || rarity(best->kind) >= 2)) {
            const std::string phrase =
                (best->golden ? "a golden " : "a ") + asciiLowercased(name(best->kind));
            const bool sparkles = best->golden || rarity(best->kind) >= 3;
            overlay_.showBubble("For you! " + asciiUpperFirst(phrase) + " " + (sparkles ? "\u2728" : ""), c.id, 5);
            overlay_.burst({Effects::heart(), Effects::smallHeart(), Effects::sparkle()}, si,
                           {c.pos.x - origin.x, c.pos.y - origin.y + c.size().y}, 9, {-40, 40}, {20, 70}, 1.4, 0,
                           0.05);
        }
    }
}
