// Sprouts in the moss: coming up by themselves, growing, wilting, blowing
// seeds that become new patches, the hanging home's flower box, and the
// errands of the creatures that water, eat, blow, give and box them.

#include "Garden/Garden.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double wiltAfter = 480;
constexpr double secondsPerDay = 86400;

// Whether the creature is on its way to, or busy at, that sprout.
bool onSproutErrand(const Creature& c, std::int64_t id)
{
    const auto* k = c.mossTask ? c.mossTask->kind.as<MossTask::Kind::Sprout>() : nullptr;
    return k && k->id == id;
}

double toward(const Creature& c, double x)
{
    return x > c.pos.x ? 1 : -1;
}

}  // namespace

std::int64_t World::localDay() const
{
    return static_cast<std::int64_t>(std::floor((wallClock + utcOffset) / secondsPerDay));
}

double World::sproutX(const MossSprout& sprout) const
{
    const auto line = bed(sprout.windowID);
    return (line ? line->minX : 0) + sprout.offset;
}

void World::forgetWateringOfGoneSprouts()
{
    std::erase_if(sproutWatered, [&](const auto& entry) {
        return std::none_of(sprouts.begin(), sprouts.end(), [&](const MossSprout& s) { return s.id == entry.first; });
    });
}

void World::updateSprouts(double dt)
{
    const std::size_t sproutsBefore = sprouts.size();
    std::erase_if(sprouts, [&](const MossSprout& s) {
        if (s.windowID < 0)
            return OwnerRange::screenFloor.index(s.windowID) >= static_cast<std::int64_t>(screens.size());
        return !windows.contains(s.windowID);
    });
    if (wallClock > 0)
        rollDaisyDay();
    if (compact()) {
        if (sprouts.size() < sproutsBefore)
            forgetWateringOfGoneSprouts();
        return;
    }

    // Seeds that land become patches where there is room.
    for (std::size_t i = pendingSeeds.size(); i-- > 0;) {
        const PendingSeed seed = pendingSeeds[i];
        if (clock < seed.at)
            continue;
        pendingSeeds.erase(pendingSeeds.begin() + static_cast<std::ptrdiff_t>(i));
        std::optional<Vec2> topLeft;
        if (seed.window >= 0) {
            if (auto it = windows.find(seed.window); it != windows.end())
                topLeft = Vec2{it->second.x, it->second.maxY()};
        } else {
            const std::int64_t screen = OwnerRange::screenFloor.index(seed.window);
            if (screen < static_cast<std::int64_t>(screens.size()))
                topLeft = Vec2{screens[static_cast<std::size_t>(screen)].x, screens[static_cast<std::size_t>(screen)].y};
        }
        if (!topLeft)
            continue;
        std::int64_t here = 0;
        bool crowded = false;
        for (const MossPatch& p : mossPatches) {
            if (p.windowID != seed.window)
                continue;
            here += 1;
            if (std::abs(p.offset - seed.offset) < 60)
                crowded = true;
        }
        if (here >= 5 || crowded)
            continue;
        nextPatchID += 1;
        mossPatches.push_back(MossPatch{nextPatchID, seed.window, seed.offset, 0.06, clock});
        sproutEvents.push_back(SproutEvent::SeedLanded{{topLeft->x + seed.offset, topLeft->y}});
    }

    if (mossCare >= mossThirstyBelow) {
        const double period = busyDay() ? 70 : 160;
        const double rate = (0.6 * mossCare + 0.6) * dt / period;
        for (MossSprout& s : sprouts) {
            if (!(s.growth < 1))
                continue;
            s.growth = std::min(s.growth + rate, 1.0);
            if (s.growth >= 1)
                s.ripeAt = clock;
        }
    }

    // A friend's bloom lasts until local midnight.
    const std::int64_t today = localDay();
    std::erase_if(sprouts, [&](const MossSprout& s) {
        return s.kind == MossSprout::Kind::friendBloom && s.day && *s.day != today;
    });

    for (std::size_t i = sprouts.size(); i-- > 0;) {
        const MossSprout sprout = sprouts[i];
        if (sprout.kind == MossSprout::Kind::friendBloom || !sprout.ripeAt || !(clock - *sprout.ripeAt > wiltAfter))
            continue;
        const bool sought = std::any_of(creatures.begin(), creatures.end(),
                                        [&](const auto& c) { return onSproutErrand(*c, sprout.id); });
        if (sought)
            continue;
        sprouts.erase(sprouts.begin() + static_cast<std::ptrdiff_t>(i));
        const auto line = bed(sprout.windowID);
        const Vec2 p{(line ? line->minX : 0) + sprout.offset, line ? line->y : 0};
        if (sprout.kind == MossSprout::Kind::dandelion)
            blowSeeds(sprout, p, std::nullopt);
        else
            sproutEvents.push_back(SproutEvent::Wilted{p});
    }
    // Only removals above: a shorter list means a watered time may be left
    // without its sprout.
    if (sprouts.size() < sproutsBefore)
        forgetWateringOfGoneSprouts();

    const auto limit = std::min(static_cast<std::int64_t>(std::floor(mossMinutes / 40)) + 2, sproutLimit);
    if (clock < nextSproutAt || mossMinutes < 12 || mossCare < mossThirstyBelow ||
        static_cast<std::int64_t>(sprouts.size()) >= limit)
        return;
    sproutUp();
}

void World::sproutUp()
{
    nextSproutAt = clock + (busyDay() ? rng.range(15, 35) : rng.range(40, 90));

    std::vector<const Surface*> tops;
    for (const Surface& s : builtSurfaces)
        if (s.kind == Surface::Kind::windowTop && s.ownerID >= 0 && s.width() >= 100 && windows.contains(s.ownerID))
            tops.push_back(&s);
    struct FloorSpan {
        std::int64_t owner;
        Span span;
    };
    std::vector<FloorSpan> spans;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        for (const Span& span : floorMoss(index))
            if (span.width() > 70)
                spans.push_back({OwnerRange::screenFloor.owner(index), span});
    }

    std::optional<std::pair<std::int64_t, double>> spot;
    for (int attempt = 0; attempt < 6 && !spot; ++attempt) {
        std::optional<std::pair<std::int64_t, double>> tried;
        if (!mossPatches.empty()) {
            const MossPatch& p = mossPatches[rng.pick(mossPatches.size())];
            if (rng.halfOpen(0, 1) < 0.6) {
                if (const auto line = bed(p.windowID)) {
                    const double w = p.width();
                    tried = {p.windowID, line->minX + p.offset + rng.range(-w / 2, w / 2)};
                }
            }
        }
        if (!tried && !spans.empty()) {
            const FloorSpan& f = spans[rng.pick(spans.size())];
            if (rng.halfOpen(0, 1) < 0.3)
                tried = {f.owner, rng.range(f.span.lo + 30, f.span.hi - 30)};
        }
        if (!tried) {
            if (tops.empty())
                return;
            const Surface& t = *tops[rng.pick(tops.size())];
            tried = {t.ownerID, rng.range(t.minX + 30, t.maxX - 30)};
        }
        const auto [owner, x] = *tried;
        std::optional<Rect> rect;
        if (owner >= 0) {
            if (auto it = windows.find(owner); it != windows.end())
                rect = it->second;
        } else if (OwnerRange::screenFloor.index(owner) < static_cast<std::int64_t>(screens.size())) {
            rect = screens[static_cast<std::size_t>(OwnerRange::screenFloor.index(owner))];
        }
        if (!rect)
            continue;
        auto onBed = [&, owner = owner](double at) {
            return std::any_of(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
                return s.ownerID == owner && (s.kind == Surface::Kind::floor || s.kind == Surface::Kind::windowTop) &&
                       s.supports(at);
            });
        };
        if (!onBed(x - 10) || !onBed(x + 10))
            continue;
        if (owner >= 0 && !(rect->x + 26 < x && x < rect->x + rect->w - 26))
            continue;
        const bool near = std::any_of(sprouts.begin(), sprouts.end(), [&, owner = owner, x = x](const MossSprout& s) {
            return s.windowID == owner && std::abs(sproutX(s) - x) < 40;
        });
        if (near)
            continue;
        spot = tried;
    }
    if (!spot)
        return;
    const auto [owner, x] = *spot;
    const auto line = bed(owner);
    if (!line)
        return;
    double draw = rng.range(0, 3.6);
    MossSprout::Kind kind = MossSprout::Kind::daisy;
    const std::pair<MossSprout::Kind, double> weights[] = {{MossSprout::Kind::daisy, 1.0},
                                                           {MossSprout::Kind::mushroom, 0.8},
                                                           {MossSprout::Kind::berries, 0.8},
                                                           {MossSprout::Kind::dandelion, 1.0}};
    for (const auto& [k, weight] : weights) {
        draw -= weight;
        if (draw <= 0) {
            kind = k;
            break;
        }
    }
    nextSproutID += 1;
    MossSprout sprout;
    sprout.id = nextSproutID;
    sprout.kind = kind;
    sprout.windowID = owner;
    sprout.offset = x - line->minX;
    sprout.growth = 0.02;
    sprouts.push_back(sprout);
    sproutEvents.push_back(SproutEvent::Sprouted{{line->minX + sprout.offset, line->y}});
}

void World::blowSeeds(const MossSprout&, Vec2 at, std::optional<std::int64_t> by)
{
    const double drift = rng.halfOpen(0, 1) < 0.5 ? 1 : -1;
    sproutEvents.push_back(SproutEvent::SeedsBlown{at, drift, by});
    std::vector<const Surface*> targets;
    for (const Surface& s : builtSurfaces)
        if (s.kind == Surface::Kind::windowTop && s.ownerID >= 0 && s.width() >= 100)
            targets.push_back(&s);
    const int seeds = rng.halfOpen(0, 1) < 0.5 ? 2 : 1;
    for (int i = 0; i < seeds; ++i) {
        if (targets.empty())
            return;
        const Surface& t = *targets[rng.pick(targets.size())];
        const auto window = windows.find(t.ownerID);
        if (window == windows.end())
            return;
        const double x = rng.range(t.minX + 40, t.maxX - 40);
        const double delay = rng.range(3, 6);
        pendingSeeds.push_back(PendingSeed{clock + delay, t.ownerID, x - window->second.x});
    }
}

bool World::sproutNow(std::optional<MossSprout::Kind> kind, bool ripe)
{
    std::vector<const Surface*> candidates;
    for (const Surface& s : surfaces)
        if (s.kind == Surface::Kind::windowTop && s.ownerID >= 0 && s.width() >= 100 && windows.contains(s.ownerID))
            candidates.push_back(&s);
    if (candidates.empty())
        return false;
    const Surface t = *candidates[rng.pick(candidates.size())];
    const Rect r = windows.at(t.ownerID);
    const double x = rng.range(t.minX + 30, t.maxX - 30);
    nextSproutID += 1;
    static constexpr MossSprout::Kind growable[] = {MossSprout::Kind::daisy, MossSprout::Kind::mushroom,
                                                    MossSprout::Kind::berries, MossSprout::Kind::dandelion};
    MossSprout sprout;
    sprout.id = nextSproutID;
    sprout.kind = kind ? *kind : growable[rng.pick(std::size(growable))];
    sprout.windowID = t.ownerID;
    sprout.offset = x - r.x;
    sprout.growth = ripe ? 1 : 0.1;
    if (ripe)
        sprout.ripeAt = clock;
    sprouts.push_back(sprout);
    sproutEvents.push_back(SproutEvent::Sprouted{{x, r.maxY()}});
    nextMossTaskAt = std::min(clock, nextMossTaskAt);  // an errand to it may start at once
    return true;
}

void World::rollDaisyDay()
{
    const std::int64_t day = localDay();
    if (day != houseDaisiesDay) {
        houseDaisiesDay = day;
        houseDaisies = 0;
    }
}

// ---- Sprout errands ----

void World::sproutChoices(Creature& c, const Brain::Add& add)
{
    if (sprouts.empty() || compact() || !isFree(c) || !c.groundOwner || inMotion(c.activity) || c.mossTask)
        return;
    const auto footing = supportingSurface(c);
    if (!footing || (footing->kind != Surface::Kind::floor && footing->kind != Surface::Kind::windowTop))
        return;
    const Surface s = *footing;
    for (const MossSprout& sprout : sprouts) {
        if (sprout.windowID != s.ownerID)
            continue;
        const bool taken = std::any_of(creatures.begin(), creatures.end(),
                                       [&](const auto& other) { return onSproutErrand(*other, sprout.id); });
        const double x = sproutX(sprout);
        if (taken || !s.supports(x))
            continue;
        const double d = std::abs(x - c.pos.x);
        if (d >= 700)
            continue;
        const double f = d < 250 ? 1 : 0.6;
        const auto watered = sproutWatered.find(sprout.id);
        const double since = watered == sproutWatered.end() ? clock + 999 : clock - watered->second;
        auto go = [this, &c, id = sprout.id, x](bool withCan) {
            return [this, &c, id, x, withCan] {
                startMossTask(c, MossTask::Kind::Sprout{id}, x - 10 * c.facing);
                if (withCan)
                    c.carrying = "can";
            };
        };
        if (sprout.ripe()) {
            if (sprout.kind == MossSprout::Kind::friendBloom) {
                if (since > 90)
                    add("admireFriendBloom", 0.8 * f, go(false));
                continue;
            }
            double weight = 2.8;
            if (sprout.kind == MossSprout::Kind::berries)
                weight = 2.6;
            else if (sprout.kind == MossSprout::Kind::dandelion)
                weight = 3.2;
            add("sprout-" + std::string(rawValue(sprout.kind)), f * weight, go(false));
        } else if (sprout.growth > 0.08 && since > 40) {
            add("waterSprout", f, go(true));
        }
    }
}

void World::sproutDecide(Creature& c, MossTask& task, std::int64_t id, const Surface& on)
{
    auto it = std::find_if(sprouts.begin(), sprouts.end(), [&](const MossSprout& s) { return s.id == id; });
    if (it == sprouts.end() || it->windowID != on.ownerID) {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.3);
        return;
    }
    const double x = sproutX(*it);
    const Vec2 point{x, on.y};

    if (!task.acting) {
        const double spot = x > c.pos.x ? x - 12 : x + 12;
        if (std::abs(c.pos.x - spot) > 6) {
            c.targetX = spot;
            c.enter(Activity::walk, 20);
            return;
        }
        task.acting = true;
        c.mossTask = task;
        c.facing = toward(c, x);
        c.workPose = "crouch";
        if (!it->ripe()) {
            c.enter(Activity::work, 2.0);
            c.carrying = "can";
            sproutEvents.push_back(SproutEvent::Watered{point, c.id});
        } else {
            c.enter(Activity::work, it->kind == MossSprout::Kind::berries ? 2.2 : 1.4);
        }
        return;
    }

    c.mossTask.reset();
    if (!it->ripe()) {
        it->growth = std::min(it->growth + 0.2, 1.0);
        if (it->growth >= 1)
            it->ripeAt = clock;
        sproutWatered[id] = clock;
        mossCare = std::min(mossCare + 0.05, 1.0);
        c.carrying.reset();
        c.idleVariant = "look";
        c.enter(Activity::idle, 1.2);
        return;
    }
    if (it->kind == MossSprout::Kind::friendBloom) {
        sproutWatered[id] = clock;  // admired; the bloom stays
        c.playOnce(Activity::react);
        return;
    }
    const MossSprout sprout = *it;
    sprouts.erase(it);
    sproutWatered.erase(sprout.id);
    switch (sprout.kind) {
    case MossSprout::Kind::berries:
        c.energy = std::min(c.energy + 0.25, 1.0);
        sproutEvents.push_back(SproutEvent::Ate{point, c.id});
        c.playOnce(Activity::react);
        return;
    case MossSprout::Kind::dandelion:
        blowSeeds(sprout, point, c.id);
        c.playOnce(Activity::react);
        return;
    default:
        break;
    }
    if (sprout.kind == MossSprout::Kind::daisy && notchHomeShowing() && houseDaisies <= 5 &&
        (houseDaisies < 2 || rng.halfOpen(0, 1) < 0.6)) {
        sproutEvents.push_back(SproutEvent::Picked{MossSprout::Kind::daisy, point, c.id});
        c.carrying = "daisy";
        c.mossTask = MossTask{MossTask::Kind::FlowerBox{}, false, 0, clock};
        const NotchHome home = notchHome().value_or(NotchHome{});
        startFloat(c, {home.minX + 16, home.menuBottom - 92}, Ride::dandelion);
        return;
    }
    sproutEvents.push_back(SproutEvent::Picked{sprout.kind, point, c.id});
    Creature* recipient = nullptr;
    for (const auto& other : creatures) {
        Creature& r = *other;
        if (r.id == c.id || r.groundOwner != sprout.windowID || inMotion(r.activity) || r.isAsleep() ||
            r.homeUntil || !(std::abs(r.pos.x - c.pos.x) < 500) || !on.supports(r.pos.x))
            continue;
        if (!recipient || std::abs(r.pos.x - c.pos.x) < std::abs(recipient->pos.x - c.pos.x))
            recipient = &r;
    }
    if (recipient) {
        c.mossTask = MossTask{MossTask::Kind::Gift{recipient->id, sprout.kind}, false, 0, clock};
        c.carrying = std::string(rawValue(sprout.kind));
        c.targetX = recipient->pos.x > c.pos.x ? recipient->pos.x - 22 : recipient->pos.x + 22;
        c.enter(Activity::walk, 15);
        return;
    }
    c.carrying = std::string(rawValue(sprout.kind));
    c.mossTask = MossTask{MossTask::Kind::Gift{-1, sprout.kind}, false, 0, clock};
    c.playOnce(Activity::react);
}

void World::giftDecide(Creature& c, std::int64_t to, MossSprout::Kind what, double started, const Surface& on)
{
    c.mossTask.reset();
    Creature* r = to >= 0 ? creature(to) : nullptr;
    if (!r || r->groundOwner != on.ownerID || !on.supports(r->pos.x)) {
        // Nobody to give it to: a look about, and the item is dropped.
        c.idleVariant = "look";
        c.enter(Activity::idle, 1.0);
        return;
    }
    const double spot = r->pos.x > c.pos.x ? r->pos.x - 22 : r->pos.x + 22;
    if (std::abs(c.pos.x - spot) > 10 && clock - started < 20) {
        c.mossTask = MossTask{MossTask::Kind::Gift{to, what}, false, 0, started};
        c.targetX = spot;
        c.enter(Activity::walk, 10);
        return;
    }
    c.facing = toward(c, r->pos.x);
    sproutEvents.push_back(SproutEvent::Gave{what, c.id, r->id});
    c.enter(Activity::wave, 1.2);
    if (!r->job && !r->mossTask && !r->expedition && r->groundOwner && !inMotion(r->activity)) {
        r->clearSocial();
        r->facing = -c.facing;
        r->playOnce(Activity::react);
    }
}

void World::flowerBoxDecide(Creature& c, MossTask& task, const Surface& on)
{
    if (on.ownerID != OwnerRange::notchPorch || !notchHomeShowing()) {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.3);
        return;
    }
    const std::optional<NotchHome>& home = notchHome();
    const double bx = home ? home->minX + 16 : 0;
    if (!task.acting) {
        if (std::abs(c.pos.x - bx) > 6) {
            c.targetX = bx;
            c.enter(Activity::walk, 10);
            return;
        }
        task.acting = true;
        c.mossTask = task;
        c.facing = 1;
        c.workPose = "crouch";
        c.enter(Activity::work, 1.6);
        return;
    }
    c.mossTask.reset();
    rollDaisyDay();
    houseDaisies = std::min(houseDaisies + 1, daisiesMax);
    const Vec2 at = home ? Vec2{home->minX + 16, home->menuBottom - 78} : Vec2{0, 14};
    sproutEvents.push_back(SproutEvent::Boxed{at, c.id});
    c.playOnce(Activity::react);
}
