// The basket lift between the porch and a landing below it, and the rain
// barrel at the porch's end with the errand that fetches its water.

#include "Home/HomeRules.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>

using namespace HomeRules;

namespace {

constexpr double basketSpeed = 46;

}  // namespace

std::optional<Surface> World::basketLanding() const
{
    const auto porch = homePorch();
    const auto bx = basketX();
    if (!porch || !bx)
        return std::nullopt;
    std::optional<Surface> best;
    for (const Surface& s : builtSurfaces) {
        if (s.kind != Surface::Kind::floor && s.kind != Surface::Kind::windowTop)
            continue;
        if (!(s.minX <= *bx - 12 && *bx + 12 <= s.maxX))
            continue;
        if (!(s.y < porch->y - 60 && porch->y - s.y <= 420))
            continue;
        if (!best || s.y > best->y)
            best = s;
    }
    return best;
}

void World::startBasket(Creature& c, bool up, const Surface& landing)
{
    const auto bx = basketX();
    const auto porch = homePorch();
    if (!bx || !porch)
        return;
    const double top = porch->y - 14;
    nextBasketAt = clock + rng.range(50, 140);
    c.dropTies();
    basket = HomeBasket{*bx,       top, up ? HomeBasket::Phase::fetching : HomeBasket::Phase::riding,
                        c.id,      up,  landing.ownerID,
                        landing.y, 0};
    c.groveTask = GroveVisit::Basket{};
    if (up) {
        walkFacing(c, *bx, 14);
        homeEvents.push_back(HomeEvent::BasketCalled{c.id});
    } else {
        walkFacing(c, *bx, 8);
        basket->phase = HomeBasket::Phase::waiting;  // already hanging at the porch
        basket->waitedSince = clock;
    }
}

void World::updateBasket(double dt)
{
    if (!basket)
        return;
    const auto porch = homePorch();
    const auto bx = basketX();
    if (!porch || !bx || std::abs(basket->x - *bx) >= 1) {
        dropBasket();  // the porch moved or went away
        return;
    }
    const double top = porch->y - 14;
    Creature* rider = creature(basket->rider);
    const bool landingThere = std::any_of(builtSurfaces.begin(), builtSurfaces.end(), [&](const Surface& s) {
        return s.ownerID == basket->landingOwner && std::abs(s.y - basket->landingY) <= 1 && s.supports(basket->x);
    });
    if (!landingThere && basket->phase != HomeBasket::Phase::returning) {
        dropBasket();
        return;
    }

    switch (basket->phase) {
    case HomeBasket::Phase::fetching:
        basket->y = std::max(basket->y - 1.5 * basketSpeed * dt, basket->landingY);
        if (basket->y == basket->landingY) {
            basket->phase = HomeBasket::Phase::waiting;
            basket->waitedSince = clock;
        }
        break;
    case HomeBasket::Phase::waiting:
        if (!rider || !rider->groveTask || !rider->groveTask->as<GroveVisit::Basket>()) {
            basket->phase = HomeBasket::Phase::returning;
        } else if (rider->isAsleep() || rider->activity == Activity::dragged || clock - basket->waitedSince > 20) {
            rider->groveTask.reset();
            basket->phase = HomeBasket::Phase::returning;
        } else if (rider->groundOwner && !inMotion(rider->activity) && std::abs(rider->pos.x - basket->x) < 10 &&
                   rider->activity != Activity::walk) {
            boardBasket(*rider);
        }
        break;
    case HomeBasket::Phase::riding: {
        if (!rider) {
            basket->phase = HomeBasket::Phase::returning;
            break;
        }
        if (!rider->basketRide || rider->activity != Activity::float_) {
            rider->basketRide = false;
            basket->phase = HomeBasket::Phase::returning;
            break;
        }
        const double target = basket->up ? top : basket->landingY;
        const double dir = target > basket->y ? 1 : -1;
        const double ny = basket->y + dt * dir * basketSpeed * (0.55 + 0.45 * std::abs(std::sin(3.2 * clock)));
        if ((target > basket->y && ny >= target) || (dir < 0 && ny <= target)) {
            rider->basketRide = false;
            rider->groveTask.reset();
            if (basket->up) {
                rider->pos = {basket->x + 10, porch->y};
                rider->groundOwner = porch->ownerID;
            } else {
                rider->pos = {basket->x, basket->landingY};
                rider->groundOwner = basket->landingOwner;
            }
            rider->vel = {0, 0};
            rider->enter(Activity::land, rider->animationLength(Activity::land));
            homeEvents.push_back(
                HomeEvent::BasketArrived{{basket->x, basket->up ? porch->y : basket->landingY}, rider->id, basket->up});
            basket->y = target;
            basket->phase = HomeBasket::Phase::returning;
        } else {
            rider->pos = {basket->x, ny};
            rider->vel = {0, 0};
            basket->y = ny;
        }
        break;
    }
    case HomeBasket::Phase::returning: {
        const double ny = std::min(basket->y + 1.6 * basketSpeed * dt, top);
        if (ny >= top)
            basket.reset();  // back at rest under the porch
        else
            basket->y = ny;
        break;
    }
    }
}

void World::boardBasket(Creature& c)
{
    if (!basket || basket->rider != c.id || basket->phase != HomeBasket::Phase::waiting) {
        c.enter(Activity::idle, 0.5);
        return;
    }
    c.basketRide = true;
    c.groundOwner.reset();
    c.vel = {0, 0};
    c.pos = {basket->x, basket->y};
    c.enter(Activity::float_, 9999);
    basket->phase = HomeBasket::Phase::riding;
    homeEvents.push_back(HomeEvent::BasketAboard{c.id});
}

void World::reachedBasket(Creature& c)
{
    if (!basket || basket->rider != c.id) {
        c.enter(Activity::idle, 0.5);
        return;
    }
    if (basket->phase == HomeBasket::Phase::waiting) {
        boardBasket(c);
        return;
    }
    // The basket is still on its way: wait at the line, the basket step
    // boards the creature once it arrives.
    c.groveTask = GroveVisit::Basket{};
    c.facing = 1;
    c.idleVariant = "look";
    c.enter(Activity::idle, 25);
}

void World::dropBasket()
{
    if (!basket)
        return;
    if (Creature* c = creature(basket->rider)) {
        if (c->basketRide) {
            c->basketRide = false;
            c->groundOwner.reset();
            c->vel = {c->facing * 40, 120};
            c->enter(Activity::airborne, 0);
        }
        if (c->groveTask && c->groveTask->as<GroveVisit::Basket>())
            c->groveTask.reset();
    }
    basket.reset();
}

void World::homesteadChoices(Creature& c, const Brain::Add& add)
{
    if (compact() || !isFree(c) || !c.groundOwner || busy(c.activity) || c.mossTask)
        return;
    const auto porch = homePorch();
    if (!porch)
        return;
    const auto surface = supportingSurface(c);
    if (!surface || !sameScreen(c.pos, {porch->minX, porch->y}))
        return;
    const Surface s = *surface;

    if (!basket && clock >= nextBasketAt) {
        if (const auto landing = basketLanding()) {
            const Surface l = *landing;
            if (s.ownerID == l.ownerID && std::abs(s.y - l.y) <= 1 && std::abs(c.pos.x - *basketX()) < 500)
                add("basketUp", isNight || c.energy < 0.4 ? 1.5 : 0.7, [this, &c, l] { startBasket(c, true, l); });
            if (s.ownerID == porch->ownerID)
                add("basketDown", 0.8, [this, &c, l] { startBasket(c, false, l); });
        }
    }

    const bool someoneFetching = std::any_of(creatures.begin(), creatures.end(), [](const auto& d) {
        return d->mossTask && d->mossTask->kind.template as<MossTask::Kind::FetchWater>();
    });
    if (rainBarrel >= 0.2 && !c.hasRainwater && clock >= nextBarrelAt && mossMinutes >= 10 &&
        (s.kind == Surface::Kind::floor || s.kind == Surface::Kind::windowTop) && mossCare < 0.85 &&
        s.ownerID != porch->ownerID && !someoneFetching) {
        const double weight = (1 - mossCare) + (mossCare < mossThirstyBelow ? 3.1 : 0.6);
        const Vec2 to{porch->maxX - 30 - 14, porch->y};
        add("fetchWater", weight, [this, &c, to] {
            nextBarrelAt = clock + rng.range(60, 150);
            c.dropTies();
            c.mossTask = MossTask{MossTask::Kind::FetchWater{}, false, 0, clock};
            c.carrying = "can";
            startFloat(c, to, Ride::dandelion);
        });
    }
}

void World::updateBarrel(double dt)
{
    const double before = rainBarrel;
    if (const auto w = weather(); w && isWet(w->sky))
        rainBarrel += w->sky == Sky::drizzle ? dt / 1500 : dt / 800;
    const std::int64_t hour = localHour(wallClock, utcOffset);
    if (hour >= 5 && hour <= 8)
        rainBarrel += dt / 9000;  // the morning dew
    rainBarrel = std::min(rainBarrel, 1.0);
    if (before < 1 && rainBarrel >= 1)
        homeEvents.push_back(HomeEvent::BarrelFull{barrelSpot().value_or(Vec2{0, 0})});
}

void World::fetchWaterDecide(Creature& c, MossTask& task, const Surface& on)
{
    const auto porch = homePorch();
    if (!porch || on.ownerID != porch->ownerID) {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.4);
        return;
    }
    const double bx = porch->maxX - 30;
    if (!task.acting) {
        const double t = bx - 14;
        if (std::abs(c.pos.x - t) > 5 && clock - task.started < 25) {
            walkTo(c, t, 10);
        } else {
            c.mossTask->acting = true;
            c.facing = 1;
            c.carrying = "can";
            c.workPose = "crouch";
            c.enter(Activity::work, 1.8);
        }
        return;
    }
    c.mossTask.reset();
    if (rainBarrel < 0.1) {
        c.enter(Activity::react, c.animationLength(Activity::react));
        return;
    }
    rainBarrel = std::max(rainBarrel - 0.2, 0.0);
    c.hasRainwater = true;
    homeCare += 1;
    homeEvents.push_back(HomeEvent::DrewWater{{bx, porch->y + 14}, c.id});
    if (!basket)
        if (const auto landing = basketLanding()) {
            startBasket(c, false, *landing);
            return;
        }
    c.driftDown = true;
    c.enter(Activity::idle, 0.4);
}
