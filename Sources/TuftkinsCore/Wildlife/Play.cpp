#include "Engine/World.h"

#include <cmath>

// Nothing is offered until ball games are built.
void World::playChoices(Creature&, const Brain::Add&) {}

// Nothing to do until ball games are built.
void World::startPlay(PlayState::Kind, Creature&, Creature&) {}

// Nothing to do until ball games are built.
void World::endPlay(Creature&) {}

// Nothing to do until ball games are built.
void World::updatePlay(double) {}

// Nothing to do until ball games are built.
void World::throwBall(Creature&, Creature&) {}

// Nothing to do until ball games are built.
void World::updateBalls(double) {}

// Nothing is offered until the kite is built.
void World::kiteChoices(Creature&, const Brain::Add&) {}

// No kite flies until the kite is built.
bool World::startKite(std::int64_t)
{
    return false;
}

// No kite flies until the kite is built.
bool World::startKiteWithAnyone()
{
    return false;
}

// Nothing to do until the kite is built.
void World::updateKite(double) {}

// Nothing to do until the kite is built.
void World::endKite() {}

Vec2 World::kiteHand(const Creature& c) const
{
    const Vec2 size = c.size();
    return c.pos + Vec2{c.facing * 0.45 * size.x, 0.62 * size.y};
}

// The chord is ignored until the cursor lift is built.
void World::setLift(std::optional<Vec2>) {}

// Nothing to do until the cursor lift is built.
void World::endLift() {}

// Nothing to do until the cursor lift is built.
void World::callLiftRider() {}

// Nothing to do until the cursor lift is built.
void World::updateLift(double) {}

// Nothing to do until social moves are built.
void World::startDance(Creature&, std::optional<double>, bool) {}

// Nothing to do until social moves are built.
void World::startSpecial(Creature&) {}

// Nobody peeks until social moves are built.
bool World::startPeek(Creature&)
{
    return false;
}

// Nothing to do until social moves are built.
void World::startGreet(Creature&, Creature&) {}

// Nothing to do until social moves are built.
void World::startFollow(Creature&, Creature&) {}

// Nothing to do until social moves are built.
void World::startNap(Creature&, Creature&) {}

// Nothing to do until social moves are built.
void World::startTag(Creature&, Creature&) {}

// Nothing to do until social moves are built.
void World::startStack(Creature&, Creature&) {}

// Nothing to do until social moves are built.
void World::updateFollow(Creature&, double, const Surface&) {}

// Nothing to do until social moves are built.
void World::updateTag(Creature&, double, const Surface&) {}

// Nothing to do until social moves are built.
void World::endTag(Creature&) {}

// Nothing to do until social moves are built.
void World::updatePeek(Creature&, double) {}

// Nobody is near until social moves are built.
std::vector<std::shared_ptr<Creature>> World::nearbyFriends(const Creature& c, double range) const
{
    std::vector<std::shared_ptr<Creature>> friends;
    for (const auto& other : creatures) {
        if (other->id == c.id || other->job || other->homeUntil || !other->groundOwner)
            continue;
        const Activity a = other->activity;
        if (a == Activity::airborne || a == Activity::dragged || a == Activity::fly || a == Activity::float_)
            continue;
        if (std::abs(other->pos.y - c.pos.y) < 40 && std::abs(other->pos.x - c.pos.x) < range)
            friends.push_back(other);
    }
    return friends;
}
