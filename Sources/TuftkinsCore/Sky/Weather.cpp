#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <algorithm>
#include <cmath>
#include <functional>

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

void World::setWeather(std::optional<LocalWeather> weather, std::optional<double> previewSeconds)
{
    if (!previewSeconds) {
        // A live report only changes what is known; snow and kites follow in the step.
        liveWeather = std::move(weather);
        return;
    }
    weatherPreview = std::move(weather);
    weatherPreviewUntil = clock + *previewSeconds;
    if (!weatherPreview)
        return;
    if (weatherPreview->sky == Sky::snow)
        snowDepth = std::max(snowDepth, 0.75);
    if (weatherPreview->windy())
        nextKiteAt = std::min(nextKiteAt, clock);
}

void World::updateWeather(double dt)
{
    const std::optional<LocalWeather> w = weather();
    if (w && w->sky == Sky::snow) {
        snowDepth = std::min(1.0, snowDepth + dt / 1200);
    } else if (snowDepth > 0) {
        const double meltTime = (w && w->tempC <= 2) ? 2400 : 1200;
        snowDepth = std::max(0.0, snowDepth - dt / meltTime);
    }

    // Snowmen melt once the snow has nearly gone, over five minutes.
    for (auto it = snowmen.rbegin(); it != snowmen.rend(); ++it)
        if (snowDepth < 0.12)
            it->melt += dt / 300;
    std::erase_if(snowmen, [](const Snowman& s) { return s.melt >= 1; });

    if (w && w->windy() && !isWet(w->sky) && !kite && nextKiteAt - clock > 240)
        nextKiteAt = clock + rng.range(60, 240);
}

bool World::holdsLeaf(const Creature& c) const
{
    const std::optional<LocalWeather> w = weather();
    if (!w || !isWet(w->sky) || !c.groundOwner)
        return false;
    if (c.sign || c.blocksInHand != 0 || c.job || c.snowmanTask || c.carrying)
        return false;
    if (c.activity != Activity::walk && c.activity != Activity::idle && c.activity != Activity::run)
        return false;
    return !OwnerRange::bonsaiTree.contains(*c.groundOwner);
}

void World::snowChoices(Creature& c, const Brain::Add& add)
{
    if (snowDepth < 0.35 || !isFree(c) || !c.isGrounded() || c.snowmanTask)
        return;
    const std::optional<Surface> floor = supportingSurface(c);
    if (!floor || floor->kind != Surface::Kind::floor)
        return;

    const Snowman* nearest = nullptr;
    for (const Snowman& s : snowmen) {
        if (s.built >= 1 || s.melt != 0 || std::abs(s.floorY - floor->y) >= 4)
            continue;
        if (!nearest || std::abs(s.x - c.pos.x) < std::abs(nearest->x - c.pos.x))
            nearest = &s;
    }
    if (nearest && floor->supports(nearest->x)) {
        add("helpSnowman", 2.0, [this, &c, id = nearest->id] { startSnowman(c, id); });
        return;
    }

    if (clock < nextSnowmanAt || static_cast<std::int64_t>(snowmen.size()) >= snowmanLimit)
        return;
    const double ahead = c.pos.x + c.facing * rng.range(40, 120);
    const double x = std::min(floor->maxX - 40, std::max(floor->minX + 40, ahead));
    if (std::any_of(snowmen.begin(), snowmen.end(), [&](const Snowman& s) { return std::abs(s.x - x) < 70; }))
        return;
    add("buildSnowman", 0.9, [this, &c, x, floorY = floor->y] {
        nextSnowmanID += 1;
        snowmen.push_back(Snowman{nextSnowmanID, x, floorY, 0, 0});
        nextSnowmanAt = clock + rng.range(240, 600);
        startSnowman(c, nextSnowmanID);
    });
}

void World::startSnowman(Creature& c, std::int64_t id)
{
    const auto s = std::find_if(snowmen.begin(), snowmen.end(), [&](const Snowman& m) { return m.id == id; });
    if (s == snowmen.end())
        return;
    c.dropTies();
    c.social = SocialMode::none;
    c.snowmanTask = id;
    const double side = s->x > c.pos.x ? -1 : 1;
    c.targetX = s->x + 18 * side;
    c.facing = -side;
    c.enter(Activity::walk, 25);
}

void World::snowmanDecide(Creature& c)
{
    const auto s = std::find_if(snowmen.begin(), snowmen.end(),
                                [&](const Snowman& m) { return c.snowmanTask && m.id == *c.snowmanTask; });
    const auto endTask = [&c] {
        c.snowmanTask.reset();
        c.enter(Activity::idle, 0.3);
    };
    if (s == snowmen.end() || s->melt != 0) {
        endTask();
        return;
    }
    if (s->built >= 1) {
        c.snowmanTask.reset();
        c.facing = s->x > c.pos.x ? 1 : -1;
        c.enter(Activity::react, c.animationLength(Activity::react));
        return;
    }
    const double dy = std::abs(c.pos.y - s->floorY);
    const double dx = std::abs(std::abs(c.pos.x - s->x) - 18);
    if (dy > 6 || dx > 8) {
        if (dy >= 6) {
            endTask();
            return;
        }
        c.targetX = s->x > c.pos.x ? s->x - 18 : s->x + 18;
        c.enter(Activity::walk, 20);
        return;
    }
    // The first arrival only starts working; every later decision is a pat.
    if (c.activity == Activity::work)
        s->built = std::min(1.0, s->built + 0.2);
    c.facing = s->x > c.pos.x ? 1 : -1;
    c.workPose = "crouch";
    c.enter(Activity::work, rng.range(1.8, 2.6));
}

bool World::startSnowmanNow()
{
    snowDepth = std::max(snowDepth, 0.5);
    nextSnowmanAt = 0;
    auto order = creatures;
    rng.shuffle(order);
    for (const auto& ptr : order) {
        Creature& c = *ptr;
        if (c.job || c.expedition || c.play || c.groveTask || c.building || c.stair || c.rail || c.boost ||
            c.helping || c.climb || c.homeUntil || c.mossTask || c.snowmanTask || c.onMail)
            continue;
        if (c.isAsleep() || !c.groundOwner || c.standsOnHead() || !c.isGrounded())
            continue;
        std::function<void()> start;
        snowChoices(c, [&start](std::string_view, double, std::function<void()> action) {
            if (!start)
                start = std::move(action);
        });
        if (start) {
            start();
            return true;
        }
    }
    return false;
}

bool World::stargazing() const
{
    const auto w = weather();
    return isNight && !compact() && (!w || w->sky == Sky::clear);
}
