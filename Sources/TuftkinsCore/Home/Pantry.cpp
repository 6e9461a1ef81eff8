// The home's pantry and the evening supper on the porch, the mailbox with
// its postcards, and the mail run that sends a creature to a pickup point.

#include "Home/HomeRules.h"

#include "Engine/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace HomeRules;

namespace {

std::int64_t errandsOf(const std::vector<std::shared_ptr<Creature>>& creatures, auto isKind)
{
    return std::count_if(creatures.begin(), creatures.end(),
                         [&](const auto& c) { return c->mossTask && isKind(c->mossTask->kind); });
}

MossTask freshErrand(MossTask::Kind kind, double now)
{
    return MossTask{std::move(kind), false, 0, now};
}

}  // namespace

// ---- Pantry and supper ----

void World::pantryChoices(Creature& c, const Brain::Add& add)
{
    if (compact() || !isFree(c) || !c.groundOwner || busy(c.activity))
        return;
    const auto porch = homePorch();
    if (!porch)
        return;
    const auto surface = supportingSurface(c);
    if (!surface || !sameScreen(c.pos, {porch->minX, porch->y}))
        return;
    const Surface s = *surface;

    if ((s.kind == Surface::Kind::floor || s.kind == Surface::Kind::windowTop) && pantry < pantryMax &&
        s.ownerID != porch->ownerID && clock >= nextForageAt) {
        const double x = std::min(std::max(c.pos.x + rng.range(-160, 160), s.minX + 14), s.maxX - 14);
        add("forage", dayFollowsClaude && !claudeAround ? 1.3 : 0.5, [this, &c, x] {
            nextForageAt = clock + rng.range(20, 50);
            startMossTask(c, MossTask::Kind::Forage{x}, x);
        });
    }

    const std::int64_t hour = localHour(wallClock, utcOffset);
    const auto eating = errandsOf(creatures, [](const MossTask::Kind& k) { return k.as<MossTask::Kind::Supper>(); });
    if (hour >= 17 && hour <= 21 && pantry >= 1 && clock >= nextSupperAt && suppersTonight <= 3 && eating < 2)
        add("supper", 2.4, [this, &c] { startSupper(c); });
}

void World::startSupper(Creature& c)
{
    const auto porch = homePorch();
    if (!porch)
        return;
    nextSupperAt = clock + rng.range(40, 120);
    suppersTonight += 1;
    const auto eating = errandsOf(creatures, [](const MossTask::Kind& k) { return k.as<MossTask::Kind::Supper>(); });
    const double seat = std::min(std::max(porch->minX + 10, porch->maxX - 12 - 26 - 22 * static_cast<double>(eating)),
                                 porch->maxX - 10);
    c.mossTask = freshErrand(MossTask::Kind::Supper{seat}, clock);
    if (c.groundOwner == porch->ownerID)
        walkTo(c, seat, 10);
    else
        startFloat(c, {seat, porch->y}, Ride::dandelion);
}

void World::forageDecide(Creature& c, MossTask& task, double x, const Surface& on)
{
    if (compact()) {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.3);
        return;
    }
    if (!task.acting) {
        if (std::abs(c.pos.x - x) > 6 && clock - task.started < 15) {
            walkTo(c, x, 12);
        } else {
            c.mossTask->acting = true;
            c.workPose = "crouch";
            c.enter(Activity::work, rng.range(1.8, 2.8));
        }
        return;
    }
    const auto spot = pantrySpot();
    if (!spot || pantry >= pantryMax) {
        c.mossTask.reset();
        c.playOnce(Activity::react);
        return;
    }
    static constexpr std::array<const char*, 3> onFloor{"acorn", "seeds", "mushroom"};
    static constexpr std::array<const char*, 3> elsewhere{"berries", "seeds", "mushroom"};
    const std::string item = (on.kind == Surface::Kind::floor ? onFloor : elsewhere)[rng.pick(3)];
    homeEvents.push_back(HomeEvent::Foraged{{c.pos.x + 8 * c.facing, c.pos.y + 6}, c.id, item});
    c.carrying = item == "berries" || item == "seeds" ? "berries" : "mushroom";
    c.mossTask = freshErrand(MossTask::Kind::Stock{item}, clock);
    startFloat(c, *spot, Ride::dandelion);
}

void World::stockDecide(Creature& c, MossTask& task, const std::string& what, const Surface& on)
{
    const auto porch = homePorch();
    if ((compact() && on.ownerID != OwnerRange::notchPorch) || !porch || on.ownerID != porch->ownerID) {
        c.mossTask.reset();
        c.energy = std::min(c.energy + 0.15, 1.0);
        c.playOnce(Activity::react);  // the dispatcher drops what it carried
        return;
    }
    const double spotX = porch->maxX - 12;
    if (!task.acting) {
        if (std::abs(c.pos.x - spotX) > 6 && clock - task.started < 25) {
            walkTo(c, spotX, 10);
        } else {
            c.mossTask->acting = true;
            c.facing = 1;
            c.workPose = "crouch";
            c.enter(Activity::work, 1.3);
        }
        return;
    }
    c.mossTask.reset();
    c.carrying.reset();
    pantry = std::min<std::int64_t>(pantry + 1, pantryMax);
    homeCare += 1;
    homeEvents.push_back(HomeEvent::Stocked{{spotX + 8, porch->y - 10}, c.id, what});
    c.playOnce(Activity::react);
    c.driftDown = !isNight && rng.halfOpen(0, 1) < 0.7;
}

void World::supperDecide(Creature& c, MossTask& task, double seat, const Surface& on)
{
    const auto porch = homePorch();
    if (!porch || on.ownerID != porch->ownerID) {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.5);
        return;
    }
    if (task.acting) {
        c.mossTask.reset();
        c.carrying.reset();
        c.energy = std::min(c.energy + 0.3, 1.0);
        c.idleVariant = "look";
        c.enter(Activity::idle, rng.range(3, 6));
        return;
    }
    if (std::abs(c.pos.x - seat) > 5 && clock - task.started < 25) {
        walkTo(c, seat, 10);
        return;
    }
    c.mossTask->acting = true;
    c.facing = porch->maxX - 12 > c.pos.x ? 1 : -1;
    if (pantry > 0)
        pantry -= 1;
    c.carrying = "berries";
    c.workPose = "crouch";
    c.enter(Activity::work, rng.range(5, 8));
    homeEvents.push_back(HomeEvent::Supper{c.pos, c.id});
}

// ---- Mailbox ----

void World::post(Postcard card)
{
    const std::size_t before = mailbox.size();
    mailbox.push_back(std::move(card));
    if (before >= 6)
        mailbox.erase(mailbox.begin(), mailbox.begin() + static_cast<std::ptrdiff_t>(before - 5));
    const auto spot = mailboxSpot();
    if (!spot)
        return;  // kept all the same; only the arrival goes unseen
    homeEvents.push_back(HomeEvent::MailArrived{*spot});
    for (const auto& c : creatures) {
        if ((c->pos - *spot).length() > 260 || !c->groundOwner || busy(c->activity) || !isFree(*c) || c->mossTask)
            continue;
        c->facing = toward(spot->x, *c);
        c->enter(Activity::wave, 1.4);
        break;
    }
}

void World::updateMailHover()
{
    const auto spot = mailboxSpot();
    const bool onBox = cursor && spot && !mailbox.empty() && spot->x - 14 <= cursor->x && cursor->x < spot->x + 14 &&
                       spot->y - 42 <= cursor->y && cursor->y < spot->y;
    if (!onBox) {
        mailHoverSince.reset();
        if (mailOpen && clock - mailLastHover > 0.8)
            mailOpen = false;
        return;
    }
    mailLastHover = clock;
    if (!mailHoverSince) {
        mailHoverSince = clock;
        return;
    }
    const double held = clock - *mailHoverSince;
    if (held > 0.35)
        mailOpen = true;
    if (held > 2.5 && unreadMail() > 0) {
        for (Postcard& card : mailbox)
            card.read = true;
        homeEvents.push_back(HomeEvent::MailRead{});
    }
}

// ---- Mail run ----

std::optional<std::int64_t> World::startMailRun(double pickupX)
{
    std::vector<Creature*> free, onFloor;
    for (const auto& c : creatures) {
        if (!isFree(*c) || !c->groundOwner || inMotion(c->activity))
            continue;
        free.push_back(c.get());
        const auto s = supportingSurface(*c);
        if (s && s->kind == Surface::Kind::floor && s->ownerID == OwnerRange::screenFloor.owner(0))
            onFloor.push_back(c.get());
    }
    const auto& pool = onFloor.empty() ? free : onFloor;
    if (pool.empty())
        return std::nullopt;
    Creature* chosen = pool.front();
    for (Creature* c : pool)
        if (std::abs(c->pos.x - pickupX) < std::abs(chosen->pos.x - pickupX))
            chosen = c;
    chosen->friendID.reset();
    chosen->social = SocialMode::none;
    chosen->animSpeed = 1;
    chosen->peekX.reset();
    if (!mailWalk(chosen->id, pickupX))
        return std::nullopt;
    chosen->onMail = true;
    return chosen->id;
}

bool World::mailWalk(std::int64_t id, double x)
{
    Creature* c = creature(id);
    if (!c || !c->groundOwner || inMotion(c->activity))
        return false;
    const auto s = supportingSurface(*c);
    if (!s)
        return false;
    const double tx = std::min(std::max(x, s->minX + 14), s->maxX - 14);
    if (std::abs(tx - c->pos.x) >= 6)
        walkFacing(*c, tx, 30);
    return true;
}

void World::mailWait(std::int64_t id, bool urgent, std::optional<double> towardX)
{
    Creature* c = creature(id);
    if (!c || !c->groundOwner || inMotion(c->activity))
        return;
    if (towardX)
        c->facing = toward(*towardX, *c);
    if (urgent) {
        c->enter(Activity::wave, 1.4);
    } else if (c->activity != Activity::sleep) {
        c->enter(Activity::sleep, 90);
        c->animTime = 0;
    }
}

void World::endMailRun(std::int64_t id)
{
    Creature* c = creature(id);
    if (!c)
        return;
    c->onMail = false;
    if (c->activity == Activity::idle) {
        c->timer = 0.5;
    } else if (c->activity == Activity::wave) {
        c->animTime = 0;
        c->enter(Activity::idle, 0.5);
    }
}
