// Team boosts, held signs, machine signals and the test of a free creature.

#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace {
constexpr EnumTexts<HeldSign, 6> heldSignNames({{HeldSign::battery, "battery"}, {HeldSign::noSignal, "noSignal"},
                                                {HeldSign::meeting, "meeting"}, {HeldSign::bedtime, "bedtime"},
                                                {HeldSign::hungry, "hungry"}, {HeldSign::waiting, "waiting"}});
}  // namespace

std::string_view name(HeldSign sign) { return heldSignNames.text(sign); }
std::optional<HeldSign> parseHeldSign(std::string_view text) { return heldSignNames.parse(text); }

std::vector<TeamEvent> World::drainTeamEvents()
{
    return std::exchange(teamEvents, {});
}

namespace {
void walkTowards(Creature& c, double x)
{
    c.targetX = x;
    c.facing = x > c.pos.x ? 1 : -1;
    c.enter(Activity::walk, 30);
}

// A crouch that springs into a jump over height `h` at `x` with `margin`
// to spare at the top of the arc.
void aimJump(Creature& c, double gravity, double x, double h, double margin)
{
    const double dy = h - c.pos.y;
    const double vy = std::sqrt(2 * gravity * (std::max(dy, 0.0) + margin));
    const double flight = (vy + std::sqrt(std::max(vy * vy - 2 * gravity * dy, 0.0))) / gravity;
    c.pendingLaunch = {(x - c.pos.x) / flight, vy};
}
}  // namespace

void World::updateBoosts()
{
    for (const auto& cp : creatures) {
        Creature& c = *cp;
        if (!c.boost)
            continue;
        const Creature* h = creature(c.boost->helper);
        if (!h || h->helping != c.id || h->job)
            endBoost(c, false);
        else if (clock - c.boost->started > 30)
            endBoost(c, false);
    }
    for (const auto& cp : creatures) {
        Creature& c = *cp;
        if (!c.helping)
            continue;
        const Creature* k = creature(*c.helping);
        if (!k || !k->boost || k->boost->helper != c.id) {
            c.helping.reset();
            c.targetX.reset();
        }
    }
}

void World::boostDecide(Creature& c)
{
    if (c.helping) {
        const Creature* k = creature(*c.helping);
        if (!k || !k->boost) {
            c.helping.reset();
            c.enter(Activity::idle, 0.3);
            return;
        }
        const double spot = k->boost->helperX;
        if (std::abs(c.pos.x - spot) > 5) {
            walkTowards(c, spot);
            return;
        }
        c.facing = k->pos.x > c.pos.x ? 1 : -1;
        c.idleVariant = "look";
        c.enter(Activity::idle, 0.4);
        return;
    }
    if (!c.boost) {
        c.enter(Activity::idle, 0.3);
        return;
    }
    Boost& boost = *c.boost;
    Creature* h = creature(boost.helper);
    if (!h) {
        c.enter(Activity::idle, 0.3);
        return;
    }
    const bool ready = h->groundOwner && h->activity == Activity::idle && std::abs(h->pos.x - boost.helperX) <= 6;
    const std::int64_t helperHead = OwnerRange::creatureHead.owner(h->id);
    const bool onHead = c.groundOwner == helperHead;
    switch (boost.phase) {
    case Boost::Phase::gather: {
        const double g = boost.helperX - 56 * boost.dir;
        if (std::abs(c.pos.x - g) > 6 && !onHead) {
            walkTowards(c, g);
            return;
        }
        if (ready) {
            boost.phase = Boost::Phase::climb;
            aimJump(c, gravity, h->pos.x, h->pos.y + h->species.headTop, 30);
            c.enter(Activity::crouch, 0.16);
            return;
        }
        c.facing = boost.dir;
        c.idleVariant = "look";
        c.enter(Activity::idle, 0.3);
        return;
    }
    case Boost::Phase::climb:
        if (onHead) {
            boost.phase = Boost::Phase::launch;
            c.facing = boost.dir;
            teamEvents.push_back(TeamEvent::Heave{c.id, h->id});
            h->enter(Activity::react, h->animationLength(Activity::react) + 0.2);
            aimJump(c, gravity, boost.landX, boost.target.y, 34);
            c.enter(Activity::crouch, 0.16);
        } else if (!c.groundOwner || boost.tries >= 2 || c.inMotion()) {
            endBoost(c, false);
        } else {
            boost.phase = Boost::Phase::gather;
            boost.tries += 1;
            c.enter(Activity::idle, 0.2);
        }
        return;
    case Boost::Phase::launch:
        if (c.groundOwner == boost.target.ownerID && std::abs(c.pos.y - boost.target.y) < 3)
            endBoost(c, true);
        else if (c.groundOwner && !c.inMotion())
            endBoost(c, false);
        else
            c.enter(Activity::idle, 0.2);
        return;
    }
}

std::optional<BoostPlan> World::boostCandidate(Creature& c, bool ignoreCooldown)
{
    if (!ignoreCooldown && clock < nextBoostAt)
        return std::nullopt;
    if (!isFree(c) || !c.groundOwner || c.inMotion())
        return std::nullopt;
    const auto support = supportingSurface(c);
    if (!support || (support->kind != Surface::Kind::floor && support->kind != Surface::Kind::windowTop &&
                     support->kind != Surface::Kind::plant))
        return std::nullopt;
    const Surface s = *support;

    std::vector<const Creature*> helpers;
    for (const auto& d : creatures)
        if (d->id != c.id && isFree(*d) && d->groundOwner == s.ownerID && !d->inMotion() &&
            std::abs(d->pos.x - c.pos.x) < 520)
            helpers.push_back(d.get());
    if (helpers.empty())
        return std::nullopt;

    const double reach = maxJumpHeight * c.species.jumpPower;
    const double lo = 0.92 * reach;
    const double hi = 1.45 * reach + 40;
    std::optional<BoostPlan> best;
    double bestCost = 0;
    for (const Surface& t : surfaces) {
        if (t.kind != Surface::Kind::windowTop && t.kind != Surface::Kind::windowLedge &&
            t.kind != Surface::Kind::plant)
            continue;
        if (t.width() < 60 || t.ownerID == s.ownerID || OwnerRange::stairStep.contains(t.ownerID))
            continue;
        const double rise = t.y - s.y;
        if (!(lo < rise && rise < hi))
            continue;
        for (const double dir : {1.0, -1.0}) {
            const double helperX = dir > 0 ? t.minX - 28 : t.maxX + 28;
            const double landX = dir > 0 ? t.minX + 34 : t.maxX - 34;
            if (!s.supports(helperX) || !s.supports(helperX - 60 * dir) || std::abs(helperX - c.pos.x) >= 520)
                continue;
            const bool covered = std::any_of(surfaces.begin(), surfaces.end(), [&](const Surface& u) {
                return u.ownerID != t.ownerID && s.y + 10 < u.y && u.y < t.y - 4 && u.minX < helperX + 20 &&
                       u.maxX > helperX - 20;
            });
            if (covered)
                continue;
            const Creature* helper = nullptr;
            for (const Creature* d : helpers)
                if (!helper || std::abs(d->pos.x - helperX) < std::abs(helper->pos.x - helperX))
                    helper = d;
            const double cost = std::abs(helper->pos.x - helperX) + std::abs(c.pos.x - helperX);
            if (!best || cost < bestCost) {
                best = BoostPlan{.helper = helper->id, .target = t, .helperX = helperX, .landX = landX, .dir = dir};
                bestCost = cost;
            }
        }
    }
    return best;
}

void World::startBoost(Creature& c, const BoostPlan& plan)
{
    Creature* h = creature(plan.helper);
    if (!h)
        return;
    c.clearSocial();
    h->clearSocial();
    c.boost = Boost{.helper = plan.helper,
                    .target = plan.target,
                    .helperX = plan.helperX,
                    .landX = plan.landX,
                    .dir = plan.dir,
                    .phase = Boost::Phase::gather,
                    .started = clock,
                    .tries = 0};
    h->helping = c.id;
    walkTowards(*h, plan.helperX);
    walkTowards(c, plan.helperX - 56 * plan.dir);
    nextBoostAt = clock + rng.range(240, 600);
    teamEvents.push_back(TeamEvent::BoostStarted{c.id, plan.helper});
}

bool World::startBoostWithAnyone()
{
    std::vector<std::shared_ptr<Creature>> order = creatures;
    rng.shuffle(order);
    for (const auto& c : order)
        if (const auto plan = boostCandidate(*c, true)) {
            startBoost(*c, *plan);
            return true;
        }
    return false;
}

void World::endBoost(Creature& c, bool success)
{
    if (!c.boost)
        return;
    const std::int64_t helperID = c.boost->helper;
    const double dir = c.boost->dir;
    c.boost.reset();
    c.targetX.reset();
    if (Creature* h = creature(helperID)) {
        h->helping.reset();
        h->targetX.reset();
        if (h->groundOwner && !h->inMotion()) {
            h->facing = c.pos.x > h->pos.x ? 1 : -1;
            if (success)
                h->enter(Activity::wave, 1.6);
            else
                h->enter(Activity::idle, 0.5);
        }
    }
    if (success)
        teamEvents.push_back(TeamEvent::BoostDone{c.id, helperID});
    else
        teamEvents.push_back(TeamEvent::BoostFailed{c.id});
    if (success && c.groundOwner && !c.inMotion()) {
        c.facing = -dir;
        c.enter(Activity::wave, 1.6);
    }
}

// ---- Signs and the machine ----

Creature* World::signHolder()
{
    Creature* best = nullptr;
    double bestDistance = 0;
    for (const auto& cp : creatures) {
        Creature& c = *cp;
        if (!c.groundOwner || c.inMotion() || !isFree(c) || c.sign)
            continue;
        if (!cursor)
            return &c;
        const double distance = (c.pos - *cursor).length();
        if (!best || distance < bestDistance) {
            best = &c;
            bestDistance = distance;
        }
    }
    return best;
}

void World::raiseSign(Creature& c, HeldSign sign, double seconds)
{
    c.sign = sign;
    c.signUntil = clock + seconds;
    c.clearSocial();
    if (cursor)
        c.facing = cursor->x > c.pos.x ? 1 : -1;
    c.idleVariant = "look";
    c.enter(Activity::idle, 3);
    teamEvents.push_back(TeamEvent::SignUp{c.id, sign});
}

void World::machineSignal(const MachineSignal& signal)
{
    auto raise = [this](HeldSign sign, double seconds) {
        if (std::any_of(creatures.begin(), creatures.end(), [sign](const auto& c) { return c->sign == sign; }))
            return;
        if (Creature* holder = signHolder())
            raiseSign(*holder, sign, seconds);
    };
    auto lower = [this](HeldSign sign) {
        for (const auto& cp : creatures) {
            Creature& c = *cp;
            if (c.sign != sign)
                continue;
            c.sign.reset();
            teamEvents.push_back(TeamEvent::SignDown{c.id, sign, true});
            if (c.groundOwner && !c.inMotion() && isFree(c))
                startSpecial(c);
        }
    };
    auto pose = [this] {
        if (clock - lastPose <= 6)
            return;
        lastPose = clock;
        std::vector<std::int64_t> posers;
        for (const auto& cp : creatures) {
            Creature& c = *cp;
            if (!c.groundOwner || c.inMotion() || c.activity == Activity::sleep || c.activity == Activity::yawn ||
                c.homeUntil)
                continue;
            if (cursor)
                c.facing = cursor->x > c.pos.x ? 1 : -1;
            if (c.job || c.boost || c.helping || c.expedition || c.stair)
                continue;
            c.clearSocial();
            switch (posers.size() % 3) {
            case 0:
                c.enter(Activity::wave, 2.6);
                break;
            case 1:
                startSpecial(c);
                break;
            default:
                c.idleVariant = "look";
                c.enter(Activity::idle, 2.6);
                break;
            }
            posers.push_back(c.id);
        }
        if (!posers.empty())
            teamEvents.push_back(TeamEvent::Posed{std::move(posers)});
    };
    auto dance = [this] {
        if (clock - lastMusicDance <= 150)
            return;
        lastMusicDance = clock;
        std::vector<Creature*> candidates;
        for (const auto& cp : creatures)
            if (cp->groundOwner && !cp->inMotion() && isFree(*cp) && !cp->sign)
                candidates.push_back(cp.get());
        rng.shuffle(candidates);
        if (candidates.size() > 2)
            candidates.resize(2);
        for (Creature* c : candidates) {
            c->clearSocial();
            startSpecial(*c);
        }
        if (!candidates.empty())
            teamEvents.push_back(TeamEvent::Danced{candidates.front()->id});
    };

    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, MachineSignal::BatteryLow>)
                raise(HeldSign::battery, 14);
            else if constexpr (std::is_same_v<S, MachineSignal::Screenshot>)
                pose();
            else if constexpr (std::is_same_v<S, MachineSignal::PluggedIn>)
                lower(HeldSign::battery);
            else if constexpr (std::is_same_v<S, MachineSignal::Offline>)
                raise(HeldSign::noSignal, 180);
            else if constexpr (std::is_same_v<S, MachineSignal::Online>)
                lower(HeldSign::noSignal);
            else if constexpr (std::is_same_v<S, MachineSignal::MeetingSoon>)
                raise(HeldSign::meeting, 25);
            else if constexpr (std::is_same_v<S, MachineSignal::LateNight>)
                raise(HeldSign::bedtime, 18);
            else if constexpr (std::is_same_v<S, MachineSignal::Hungry>)
                raise(HeldSign::hungry, 20);
            else if constexpr (std::is_same_v<S, MachineSignal::Fed>)
                lower(HeldSign::hungry);
            else if constexpr (std::is_same_v<S, MachineSignal::Distracted>)
                raise(HeldSign::waiting, 600);
            else if constexpr (std::is_same_v<S, MachineSignal::FocusBack>)
                lower(HeldSign::waiting);
            else
                dance();
        },
        signal.value);
}

void World::lastMusicDanceReset()
{
    lastMusicDance = -1000;
}

bool World::isFree(const Creature& c) const
{
    const bool onAHead = c.groundOwner && OwnerRange::creatureHead.contains(*c.groundOwner);
    return !c.job && !c.expedition && !c.play && !c.groveTask && !c.stair && !c.rail && !c.building && !c.boost &&
           !c.helping && !c.homeUntil && !c.isAsleep() && !onAHead && !c.mossTask && !c.climb && !c.snowmanTask &&
           !c.onMail;
}
