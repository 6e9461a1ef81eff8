#include "Engine/Brain.h"
#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
bool playBusy(const Creature& c)
{
    return c.activity == Activity::airborne || c.activity == Activity::dragged || c.activity == Activity::fly ||
           c.activity == Activity::float_;
}

bool onFerryDeck(const Creature& c) { return c.groundOwner == OwnerRange::ferryDeck; }
}  // namespace

// ---- Ball games ----

void World::playChoices(Creature& c, const Brain::Add& add)
{
    if (c.job || c.play || onFerryDeck(c))
        return;
    std::vector<std::shared_ptr<Creature>> partners;
    for (const auto& p : nearbyFriends(c, 520)) {
        const Activity a = p->activity;
        if (p->play || p->job || p->groveTask || onFerryDeck(*p))
            continue;
        if (a != Activity::idle && a != Activity::walk && a != Activity::follow)
            continue;
        partners.push_back(p);
    }
    if (partners.empty())
        return;
    const std::shared_ptr<Creature> p = partners[rng.pick(partners.size())];
    const double e = c.energy + 0.3;
    const double d = std::abs(p->pos.x - c.pos.x);
    const std::int64_t me = c.id;
    const std::int64_t other = p->id;
    auto starter = [this, me, other](PlayState::Kind kind) {
        return [this, me, other, kind] {
            Creature* a = creature(me);
            Creature* b = creature(other);
            if (a && b)
                startPlay(kind, *a, *b);
        };
    };
    if (d < 300 && !c.standsOnHead() && !p->standsOnHead())
        add("toss", e * 0.5, starter(PlayState::Kind::toss));
    if (d > 140 && d < 520)
        add("catch", 0.6 * e, starter(PlayState::Kind::catchBall));
    add("highFive", 0.45 * e, starter(PlayState::Kind::highFive));
}

void World::startPlay(PlayState::Kind kind, Creature& a, Creature& b)
{
    a.play = PlayState{kind, b.id, 0, 0, 0, 0};
    b.play = PlayState{kind, a.id, 1, 0, 0, 0};
    a.facing = a.pos.x < b.pos.x ? 1 : -1;
    b.facing = -a.facing;
    a.dropTies();
    b.dropTies();
    switch (kind) {
    case PlayState::Kind::toss:
        b.enter(Activity::idle, 8);
        startStack(a, b);
        break;
    case PlayState::Kind::catchBall:
        a.play->throwsLeft = static_cast<std::int64_t>(std::floor(rng.range(4, 7.99)));
        a.enter(Activity::idle, 10);
        b.enter(Activity::idle, 10);
        events.push_back(WorldEvent::Alert{b.id});
        break;
    case PlayState::Kind::highFive: {
        const double m = (a.pos.x + b.pos.x) / 2;
        a.targetX = m - 30 * a.facing;
        b.targetX = m + 30 * a.facing;
        a.enter(Activity::walk, 6);
        b.enter(Activity::walk, 6);
        break;
    }
    }
}

void World::endPlay(Creature& c)
{
    if (Creature* p = c.play ? creature(c.play->partner) : nullptr; p && p->play && p->play->partner == c.id) {
        p->play.reset();
        p->targetX.reset();
    }
    c.play.reset();
    c.targetX.reset();
    std::erase_if(playBalls, [&](const PlayBall& b) { return b.from == c.id || b.to == c.id; });
}

void World::updatePlay(double dt)
{
    // Games end and start no creature, so the list keeps its length here.
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        Creature& c = *creatures[i];
        if (!c.play)
            continue;
        Creature* p = creature(c.play->partner);
        if (!p || !p->play || p->play->partner != c.id || c.job || p->job || c.activity == Activity::dragged ||
            p->activity == Activity::dragged) {
            endPlay(c);
            continue;
        }
        PlayState state = *c.play;
        state.t += dt;
        if (state.t > 14) {
            endPlay(c);
            continue;
        }
        if (state.role != 0) {
            c.play = state;
            continue;
        }
        const bool stands = c.groundOwner.has_value();
        switch (state.kind) {
        case PlayState::Kind::toss:
            if (state.stage == 0) {
                if (stands && !playBusy(c)) {
                    if (c.groundOwner == OwnerRange::creatureHead.owner(p->id)) {
                        c.enter(Activity::special, 0.5);
                        state.stage = 1;
                        state.t = 0;
                    } else if (state.t > 2.5 && !c.standsOnHead()) {
                        endPlay(c);
                        continue;
                    }
                }
            } else if (state.t > 0.45) {
                c.groundOwner.reset();
                const double vx = rng.range(-180, 180);
                const double vy = rng.range(1150, 1450);
                c.vel = {vx, vy};
                c.enter(Activity::airborne, 0);
                events.push_back(WorldEvent::Tossed{c.id, p->id});
                c.play.reset();
                p->play.reset();
                p->enter(Activity::wave, 1.4);
                continue;
            }
            break;
        case PlayState::Kind::catchBall:
            if (state.stage == 0 && stands && p->groundOwner && !playBusy(c) && !playBusy(*p) && state.t > 0.6) {
                c.play = state;
                throwBall(c, *p);
                state = *c.play;
                state.stage = 1;
            }
            break;
        case PlayState::Kind::highFive:
            if (state.stage == 0) {
                if (stands && c.activity != Activity::airborne && c.activity != Activity::dragged) {
                    if (!playBusy(c) && p->groundOwner && !playBusy(*p) && std::abs(c.pos.x - p->pos.x) < 96 &&
                        std::abs(c.pos.y - p->pos.y) < 8) {
                        for (Creature* jumper : {&c, p}) {
                            Creature& other = jumper == &c ? *p : c;
                            jumper->targetX.reset();
                            jumper->facing = other.pos.x > jumper->pos.x ? 1 : -1;
                            jumper->groundOwner.reset();
                            jumper->vel = {40 * jumper->facing, std::sqrt(2 * gravity * 70)};
                            jumper->enter(Activity::airborne, 0);
                        }
                        state.stage = 1;
                        state.t = 0;
                    } else if (c.activity == Activity::walk && std::abs(c.pos.x - p->pos.x) < 70) {
                        c.targetX.reset();
                        c.enter(Activity::idle, 3);
                    }
                }
            } else if (state.stage == 1) {
                if (state.t > 0.17) {
                    events.push_back(WorldEvent::HighFive{c.id, p->id});
                    state.stage = 2;
                }
            } else if (stands && !playBusy(c)) {
                c.enter(Activity::react, c.animationLength(Activity::react));
                p->enter(Activity::react, p->animationLength(Activity::react));
                endPlay(c);
                continue;
            }
            break;
        }
        c.play = state;
    }
    updateBalls(dt);
}

void World::throwBall(Creature& a, Creature& b)
{
    const Vec2 as = a.size();
    const Vec2 start = a.pos + Vec2{0.3 * as.x * a.facing, 0.7 * as.y};
    const Vec2 target = b.pos + Vec2{0, 0.75 * b.size().y};
    const double dx = target.x - start.x;
    const double dy = target.y - start.y;
    const double T = std::abs(dx) / 900 + 0.8;
    const double g = 0.55 * gravity;
    playBalls.push_back(PlayBall{start, {dx / T, (dy + 0.5 * g * T * T) / T}, b.id, a.id, 0, T});
    a.enter(Activity::special, std::min(a.animationLength(Activity::special), 0.6));
    b.facing = a.pos.x > b.pos.x ? 1 : -1;
}

void World::updateBalls(double dt)
{
    std::vector<PlayBall> kept;
    std::vector<PlayBall> balls = std::exchange(playBalls, {});
    std::vector<std::int64_t> ended;  // players whose game ended at a catch: their other balls go too
    for (PlayBall ball : balls) {
        if (std::find(ended.begin(), ended.end(), ball.from) != ended.end() ||
            std::find(ended.begin(), ended.end(), ball.to) != ended.end())
            continue;
        ball.age += dt;
        ball.vel.y -= 0.55 * gravity * dt;
        Creature* catcher = creature(ball.to);
        Creature* thrower = creature(ball.from);
        if (!catcher || !thrower)
            continue;
        if (ball.flight - ball.age < 0.22 && catcher->groundOwner && !playBusy(*catcher) &&
            rng.halfOpen(0, 1) < 0.5) {
            catcher->groundOwner.reset();
            catcher->vel = {0, 420};
            catcher->enter(Activity::airborne, 0);
        }
        if (ball.age >= ball.flight) {
            events.push_back(WorldEvent::Caught{catcher->id});
            Creature& counter = !catcher->play || catcher->play->role == 1 ? *thrower : *catcher;
            if (counter.play && counter.play->throwsLeft >= 2) {
                counter.play->throwsLeft -= 1;
                pendingThrows.push_back(PendingThrow{clock + 0.45, catcher->id, thrower->id});
            } else {
                // The game's end drops its balls, those already kept included.
                playBalls = std::move(kept);
                ended.push_back(counter.id);
                endPlay(counter);
                kept = std::exchange(playBalls, {});
                catcher->enter(Activity::wave, 1.4);
                thrower->enter(Activity::wave, 1.4);
            }
            continue;
        }
        ball.pos += ball.vel * dt;
        kept.push_back(ball);
    }
    playBalls = std::move(kept);

    std::vector<PendingThrow> due;
    std::vector<PendingThrow> waiting;
    for (const PendingThrow& t : pendingThrows)
        (clock >= t.at ? due : waiting).push_back(t);
    pendingThrows = std::move(waiting);
    for (const PendingThrow& t : due) {
        Creature* v = creature(t.from);
        Creature* w = creature(t.to);
        if (!v || !w || !v->play || !w->play)
            continue;
        if (v->groundOwner && !playBusy(*v))
            throwBall(*v, *w);
        else
            pendingThrows.push_back(PendingThrow{clock + 0.2, t.from, t.to});
    }
}

// ---- The cursor lift ----

void World::setLift(std::optional<Vec2> point)
{
    if (!point) {
        endLift();
        return;
    }
    if (lift) {
        lift->at = *point;
        return;
    }
    lift = CursorLift{*point, *point, {0, 0}, std::nullopt};
    setSurfacesDirty();
    callLiftRider();
}

void World::endLift()
{
    if (!lift)
        return;
    const Vec2 v = lift->vel;
    const auto riderID = lift->rider;
    lift.reset();
    if (Creature* r = creature(riderID); r && r->groundOwner == OwnerRange::liftLeaf) {
        r->groundOwner.reset();
        r->vel = {std::clamp(0.6 * v.x, -500.0, 500.0), std::max(std::clamp(0.4 * v.y, -200.0, 500.0), 120.0)};
        r->enter(Activity::airborne, 0);
    }
    setSurfacesDirty();
}

void World::callLiftRider()
{
    if (!lift)
        return;
    Creature* best = nullptr;
    double bestDistance = 0;
    for (const auto& c : creatures) {
        if (!isFree(*c) || c->activity == Activity::dragged || c->activity == Activity::float_ ||
            c->groundOwner == OwnerRange::ferryDeck)
            continue;
        const double d = (c->pos - lift->at).length();
        if (!best || d < bestDistance) {
            best = c.get();
            bestDistance = d;
        }
    }
    if (!best || bestDistance >= 900)
        return;
    Creature& r = *best;
    lift->rider = r.id;
    r.dropTies();
    r.targetX.reset();
    r.groundOwner.reset();
    const Vec2 at = lift->at;
    r.vel = {(at.x - r.pos.x) * 1.6, std::max((at.y - r.pos.y) * 2.2 + 300, 380.0)};
    r.facing = at.x >= r.pos.x ? 1 : -1;
    r.enter(Activity::airborne, 0);
    events.push_back(WorldEvent::Alert{r.id});
}

void World::updateLift(double dt)
{
    if (!lift)
        return;
    const Vec2 oldPrev = lift->prev;
    if (dt > 0)
        lift->vel = lift->vel * 0.7 + (lift->at - lift->prev) * (0.3 / dt);
    lift->prev = lift->at;
    if (!lift->rider)
        return;
    Creature* r = creature(lift->rider);
    if (!r)
        return;
    const Vec2 at = lift->at;
    if (r->groundOwner == OwnerRange::liftLeaf) {
        r->pos = {r->pos.x + (at.x - oldPrev.x), at.y - CursorLift::drop};
        return;
    }
    if (r->activity == Activity::airborne) {
        const Vec2 deck{at.x + 8, at.y - CursorLift::drop};
        const Vec2 m = deck - r->pos;
        const double len = m.length();
        if (len < 26) {
            r->pos = deck;
            r->vel = {0, 0};
            r->groundOwner = OwnerRange::liftLeaf;
            r->idleVariant = "look";
            r->enter(Activity::idle, 1000000);
            events.push_back(WorldEvent::Landed{r->id, 0});
        } else {
            const Vec2 wanted = m * (0.9 / std::max(len / 900, 0.12));
            const double f = std::min(6 * dt, 1.0);
            r->vel = r->vel + (wanted - r->vel) * f;
        }
        return;
    }
    if (r->groundOwner && !playBusy(*r)) {
        lift->rider.reset();
        callLiftRider();
    }
}

// The called rider flies on the lift's steering alone. Under gravity the
// steering balances its weight about 49 points below the deck, outside the
// capture, and it would hang there for as long as the chord is held; and a
// rider that stood on the window under the pointer would settle back on it
// on the way down. So the rider keeps to the screen but lands only on the
// deck, which the lift's update does.
bool World::flyToLift(Creature& c, double dt)
{
    if (!lift || lift->rider != c.id)
        return false;
    c.gliding = false;
    double nx = c.pos.x + c.vel.x * dt;
    double ny = c.pos.y + c.vel.y * dt;
    const auto [lo, hi] = horizontalLimits(c, ny, true);
    nx = std::min(std::max(nx, lo), hi);
    if (const auto s = screen(nx, c.pos.y))
        ny = std::min(ny, highest(c, *s));
    c.pos = {nx, ny};
    return true;
}

namespace {

bool socialBusy(const Creature& c)
{
    return c.activity == Activity::airborne || c.activity == Activity::dragged || c.activity == Activity::fly ||
           c.activity == Activity::float_;
}

}  // namespace

void World::startDance(Creature& c, std::optional<double> duration, bool invite)
{
    const double d = duration ? *duration : rng.range(3, 5);
    c.beatTimer = 0;
    c.enter(Activity::dance, d);
    if (!invite)
        return;
    for (const auto& other : nearbyFriends(c, 420)) {
        const Activity a = other->activity;
        if (a != Activity::idle && a != Activity::walk && a != Activity::follow)
            continue;
        if (!(rng.halfOpen(0, 1) < 0.6))
            continue;
        other->dropTies();
        other->facing = c.pos.x > other->pos.x ? 1 : -1;
        other->beatTimer = 0;
        other->enter(Activity::dance, d);
    }
}

void World::startSpecial(Creature& c)
{
    c.enter(Activity::special, c.animationLength(Activity::special));
    events.push_back(WorldEvent::Special{c.id, c.species.special});
}

bool World::startPeek(Creature& c)
{
    if (!c.groundOwner || !OwnerRange::screenFloor.contains(*c.groundOwner))
        return false;
    const auto [lo, hi] = horizontalLimits(c, c.pos.y + 1, false);
    const double right = hi - c.pos.x;
    const double left = c.pos.x - lo;
    if (std::min(right, left) >= 500)
        return false;
    const double w = c.size().x;
    if (right > left) {
        c.facing = -1;
        c.peekX = lo + 0.05 * w;
    } else {
        c.facing = 1;
        c.peekX = hi - 0.05 * w;
    }
    c.enter(Activity::peek, 12);
    return true;
}

void World::updatePeek(Creature& c, double dt)
{
    if (!c.peekX) {
        c.dropTies();
        return;
    }
    const double dx = *c.peekX - c.pos.x;
    if (std::abs(dx) > 3) {
        c.facing = dx > 0 ? 1 : -1;
        c.pos.x += c.facing * std::min(c.species.walkSpeed * 0.7 * dt, std::abs(dx));
        return;
    }
    c.facing = -c.facing;
    c.dropTies();
    c.idleVariant = "look";
    c.enter(Activity::idle, 2.6);
}

void World::startGreet(Creature& a, Creature& b)
{
    a.social = SocialMode::greet;
    a.friendID = b.id;
    a.lastGreet[b.id] = clock;
    b.lastGreet[a.id] = clock;
    a.enter(Activity::follow, 6);
}

void World::startFollow(Creature& a, Creature& b)
{
    a.social = SocialMode::follow;
    a.friendID = b.id;
    a.enter(Activity::follow, rng.range(5, 9));
}

void World::startNap(Creature& a, Creature& b)
{
    a.social = SocialMode::nap;
    a.friendID = b.id;
    a.enter(Activity::follow, 8);
}

void World::updateFollow(Creature& c, double dt, const Surface& s)
{
    Creature* p = creature(c.friendID);
    if (!p || std::abs(p->pos.y - c.pos.y) >= 50) {
        c.dropTies();
        Brain::decide(c, *this);
        return;
    }
    const double reach = c.social == SocialMode::follow ? 84 : (p->size().x + c.size().x) * 0.3 + 4;
    const double dx = p->pos.x - c.pos.x;
    c.facing = dx > 0 ? 1 : -1;
    if (std::abs(dx) > reach) {
        const double walk = c.species.walkSpeed;
        move(c, dt, std::abs(dx) > 200 ? walk * 1.3 : walk, s, 1);
        return;
    }
    switch (c.social) {
    case SocialMode::nap:
        c.dropTies();
        c.enter(Activity::yawn, c.animationLength(Activity::yawn));
        break;
    case SocialMode::greet: {
        c.enter(Activity::wave, 1.4);
        const Activity pa = p->activity;
        if (pa == Activity::idle || pa == Activity::walk || pa == Activity::follow || pa == Activity::wave) {
            p->dropTies();
            p->facing = -c.facing;
            p->enter(Activity::wave, 1.4);
        }
        events.push_back(WorldEvent::Greet{c.id, p->id});
        c.dropTies();
        break;
    }
    default: break;  // a follower stands facing its leader until its time is up
    }
}

void World::startTag(Creature& a, Creature& b)
{
    const double d = rng.range(7, 11);
    a.social = SocialMode::chaser;
    a.friendID = b.id;
    b.social = SocialMode::runner;
    b.friendID = a.id;
    a.enter(Activity::run, d);
    b.enter(Activity::run, d);
    b.tagImmunity = 0.8;
    events.push_back(WorldEvent::Alert{b.id});
}

void World::updateTag(Creature& c, double dt, const Surface& s)
{
    Creature* p = creature(c.friendID);
    if (!p || std::abs(p->pos.y - c.pos.y) >= 160 ||
        (p->activity != Activity::run && p->activity != Activity::airborne && p->activity != Activity::land)) {
        endTag(c);
        return;
    }
    const double dx = p->pos.x - c.pos.x;
    const double walk = c.species.walkSpeed;
    if (c.social == SocialMode::chaser) {
        c.facing = dx > 0 ? 1 : -1;
        move(c, dt, walk * 1.9 + 20, s, 0.3);
        if (std::abs(dx) < (p->size().x + c.size().x) * 0.22 && p->tagImmunity <= 0 && p->groundOwner &&
            !socialBusy(*p)) {
            events.push_back(WorldEvent::Tagged{p->id});
            c.social = SocialMode::runner;
            p->social = SocialMode::chaser;
            c.tagImmunity = 0.9;
            c.facing = -c.facing;
        }
        return;
    }
    if (std::abs(dx) < 220)
        c.facing = dx > 0 ? -1 : 1;
    const double before = c.facing;
    const bool kept = move(c, dt, walk * 1.7 + 15, s, 0.4);
    if (!kept && std::abs(dx) < 120) {
        // Cornered: leap on over the chaser's way rather than run into it.
        c.facing = before;
        c.groundOwner.reset();
        c.vel = {380 * c.facing, 680};
        c.enter(Activity::airborne, 5);
    }
}

void World::endTag(Creature& c)
{
    if (Creature* p = creature(c.friendID); p && p->friendID == c.id && p->activity == Activity::run) {
        p->dropTies();
        p->enter(Activity::react, p->animationLength(Activity::react));
    }
    c.dropTies();
    if (c.groundOwner && !socialBusy(c))
        c.enter(Activity::react, c.animationLength(Activity::react));
}

void World::startStack(Creature& a, Creature& b)
{
    a.friendID = b.id;
    const double g = gravity;
    const double dy = b.pos.y + b.species.headTop - a.pos.y;
    const double apex = std::max(dy, 0.0) + 30;
    const double vy = std::sqrt(2 * g * apex);
    const double t = (vy + std::sqrt(std::max(vy * vy - 2 * g * dy, 0.0))) / g;
    a.pendingLaunch = {(b.pos.x - a.pos.x) / t, vy};
    a.enter(Activity::crouch, 0.16);
}

// Other creatures near enough to play with: grounded, free and on about the same level.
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
