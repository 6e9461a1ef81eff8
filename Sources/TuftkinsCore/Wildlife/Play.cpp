#include "Engine/World.h"

#include <cmath>

// seam(wildlife): nothing is offered until ball games are built.
void World::playChoices(Creature&, const Brain::Add&) {}

// seam(wildlife): nothing to do until ball games are built.
void World::startPlay(PlayState::Kind, Creature&, Creature&) {}

// seam(wildlife): nothing to do until ball games are built.
void World::endPlay(Creature&) {}

// seam(wildlife): nothing to do until ball games are built.
void World::updatePlay(double) {}

// seam(wildlife): nothing to do until ball games are built.
void World::throwBall(Creature&, Creature&) {}

// seam(wildlife): nothing to do until ball games are built.
void World::updateBalls(double) {}

// seam(wildlife): nothing is offered until the kite is built.
void World::kiteChoices(Creature&, const Brain::Add&) {}

// seam(wildlife): no kite flies until the kite is built.
bool World::startKite(std::int64_t)
{
    return false;
}

// seam(wildlife): no kite flies until the kite is built.
bool World::startKiteWithAnyone()
{
    return false;
}

// seam(wildlife): nothing to do until the kite is built.
void World::updateKite(double) {}

// seam(wildlife): nothing to do until the kite is built.
void World::endKite() {}

Vec2 World::kiteHand(const Creature& c) const
{
    const Vec2 size = c.size();
    return c.pos + Vec2{c.facing * 0.45 * size.x, 0.62 * size.y};
}

// seam(wildlife): the chord is ignored until the cursor lift is built.
void World::setLift(std::optional<Vec2>) {}

// seam(wildlife): nothing to do until the cursor lift is built.
void World::endLift() {}

// seam(wildlife): nothing to do until the cursor lift is built.
void World::callLiftRider() {}

// seam(wildlife): nothing to do until the cursor lift is built.
void World::updateLift(double) {}

// seam(wildlife): nothing to do until social moves are built.
void World::startDance(Creature&, std::optional<double>, bool) {}

// seam(wildlife): nothing to do until social moves are built.
void World::startSpecial(Creature&) {}

// seam(wildlife): nobody peeks until social moves are built.
bool World::startPeek(Creature&)
{
    return false;
}

// seam(wildlife): nothing to do until social moves are built.
void World::startGreet(Creature&, Creature&) {}

// seam(wildlife): nothing to do until social moves are built.
void World::startFollow(Creature&, Creature&) {}

// seam(wildlife): nothing to do until social moves are built.
void World::startNap(Creature&, Creature&) {}

// seam(wildlife): nothing to do until social moves are built.
void World::startTag(Creature&, Creature&) {}

// seam(wildlife): nothing to do until social moves are built.
void World::startStack(Creature&, Creature&) {}

// seam(wildlife): nothing to do until social moves are built.
void World::updateFollow(Creature&, double, const Surface&) {}

// seam(wildlife): nothing to do until social moves are built.
void World::updateTag(Creature&, double, const Surface&) {}

// seam(wildlife): nothing to do until social moves are built.
void World::endTag(Creature&) {}

// seam(wildlife): nothing to do until social moves are built.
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
