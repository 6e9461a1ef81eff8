// Creature errands: the shared record every feature uses to send a creature
// somewhere to do something, the starter, and the dispatcher that carries out
// the moss kinds itself and hands every other kind to its feature's decider.

#include "Moss/Overgrowth.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

namespace {

constexpr double errandTimeout = 60;
constexpr double picnicTimeout = 200;

void errandWalkTo(Creature& c, double x, double seconds)
{
    c.targetX = x;
    c.enter(Activity::walk, seconds);
}

void startAct(Creature& c, double seconds)
{
    c.mossTask->acting = true;
    c.workPose = "crouch";
    c.enter(Activity::work, seconds);
}

// The common ending: nothing to show for it.
void endErrand(Creature& c)
{
    c.mossTask.reset();
    c.enter(Activity::idle, 0.3);
    c.carrying.reset();
}

void finishWithReact(Creature& c)
{
    c.mossTask.reset();
    c.enter(Activity::react, c.animationLength(Activity::react));
}

void finishQuietly(Creature& c, double seconds)
{
    c.mossTask.reset();
    c.enter(Activity::idle, seconds);
}

bool overdue(const MossTask& task, double clock)
{
    const bool picnic = task.kind.as<MossTask::Kind::Picnic>() != nullptr;
    return clock - task.started > (picnic ? picnicTimeout : errandTimeout);
}

template <class>
inline constexpr bool alwaysFalse = false;

}  // namespace

void World::startMossTask(Creature& c, MossTask::Kind kind, double walkToX)
{
    c.clearSocial();
    const bool plant = kind.as<MossTask::Kind::Plant>() != nullptr;
    const bool withCan = kind.as<MossTask::Kind::Tend>() || kind.as<MossTask::Kind::Water>();
    c.mossTask = MossTask{std::move(kind), false, 0, clock};
    if (plant)
        c.carrying = "sprout";
    else if (withCan)
        c.carrying = "can";
    else
        c.carrying.reset();
    c.targetX = walkToX;
    c.facing = walkToX > c.pos.x ? 1 : -1;
    c.enter(Activity::walk, 30);
    nextMossTaskAt = clock + (busyDay() ? rng.range(2, 4) : rng.range(4, 10));
}

void World::endOverdueErrand(Creature& c)
{
    if (!c.mossTask || !overdue(*c.mossTask, clock))
        return;
    // The errand's creature is still its own: walking to the place, acting
    // there or about to decide. It stops the common way.
    const bool errandInCharge = !c.job && !c.expedition && !c.boost && !c.helping && !c.onMail && !c.play &&
                                !c.homeUntil &&
                                (c.activity == Activity::walk || c.activity == Activity::work ||
                                 c.activity == Activity::idle);
    if (errandInCharge) {
        endErrand(c);
    } else {
        // Another feature took the creature over (a game, a greeting, a fall,
        // a ride): that keeps running, without the errand or what it carried.
        c.mossTask.reset();
        c.carrying.reset();
    }
    c.mowing = false;
}

void World::mossDecide(Creature& c)
{
    if (!c.mossTask) {
        endErrand(c);
        return;
    }
    const auto footing = supportingSurface(c);
    if (!footing) {
        endErrand(c);
        return;
    }
    const Surface& s = *footing;
    MossTask task = *c.mossTask;  // the deciders' working copy
    if (overdue(task, clock)) {
        endErrand(c);
        return;
    }

    // What a decider found, to tell whether it decided anything.
    const std::optional<MossTask> taskBefore = c.mossTask;
    const Activity activityBefore = c.activity;
    const double timerBefore = c.timer;
    bool byDecider = true;

    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            using Kind = MossTask::Kind;
            if constexpr (std::is_same_v<K, Kind::Climb> || std::is_same_v<K, Kind::BuildPad> ||
                          std::is_same_v<K, Kind::Plant> || std::is_same_v<K, Kind::Tend> ||
                          std::is_same_v<K, Kind::Trim> || std::is_same_v<K, Kind::Water> ||
                          std::is_same_v<K, Kind::Prune> || std::is_same_v<K, Kind::Slide> ||
                          std::is_same_v<K, Kind::Hold> || std::is_same_v<K, Kind::Mow> ||
                          std::is_same_v<K, Kind::TendTree>) {
                byDecider = false;
                mossStep(c, k, s);
            } else if constexpr (std::is_same_v<K, Kind::Sprout>) {
                sproutDecide(c, task, k.id, s);
            } else if constexpr (std::is_same_v<K, Kind::Gift>) {
                giftDecide(c, k.to, k.what, task.started, s);
            } else if constexpr (std::is_same_v<K, Kind::Firefly>) {
                fireflyDecide(c, task, k.id, s);
            } else if constexpr (std::is_same_v<K, Kind::Picnic>) {
                picnicDecide(c, task, k.seat);
            } else if constexpr (std::is_same_v<K, Kind::Blanket>) {
                blanketDecide(c, task, k.x, s);
            } else if constexpr (std::is_same_v<K, Kind::Dock>) {
                dockDecide(c, task, k.app, k.why, s);
            } else if constexpr (std::is_same_v<K, Kind::Critter>) {
                critterDecide(c, task, k.id, s);
            } else if constexpr (std::is_same_v<K, Kind::Forage>) {
                forageDecide(c, task, k.x, s);
            } else if constexpr (std::is_same_v<K, Kind::Stock>) {
                stockDecide(c, task, k.what, s);
            } else if constexpr (std::is_same_v<K, Kind::Supper>) {
                supperDecide(c, task, k.seat, s);
            } else if constexpr (std::is_same_v<K, Kind::TendPatch>) {
                tendPatchDecide(c, task, k.done, s);
            } else if constexpr (std::is_same_v<K, Kind::Lantern>) {
                lanternDecide(c, task, k.window, k.offset, s);
            } else if constexpr (std::is_same_v<K, Kind::Unlantern>) {
                unlanternDecide(c, task, k.id, s);
            } else if constexpr (std::is_same_v<K, Kind::FlowerBox>) {
                flowerBoxDecide(c, task, s);
            } else if constexpr (std::is_same_v<K, Kind::QuestNag>) {
                questNagDecide(c, task, s);
            } else if constexpr (std::is_same_v<K, Kind::FetchWater>) {
                fetchWaterDecide(c, task, s);
            } else if constexpr (std::is_same_v<K, Kind::Sweep>) {
                sweepDecide(c, task, s);
            } else {
                static_assert(alwaysFalse<K>, "every errand kind is dispatched");
            }
        },
        task.kind.value);

    // A decider that left the creature exactly as it found it would have it
    // decide again on every step until the time-out: a kind whose feature
    // does nothing with it yet ends here the common way.
    if (byDecider && c.mossTask == taskBefore && c.activity == activityBefore && c.timer == timerBefore) {
        endErrand(c);
        return;
    }
    if (!c.mossTask)
        c.carrying.reset();
}

void World::mossStep(Creature& c, const MossTask::Kind::Climb& k, const Surface&)
{
    const MossVine* vine = findVine(k.vine);
    if (!vine) {
        endErrand(c);
        return;
    }
    const double stance = vine->x + 14 * vine->outward();
    if (std::abs(c.pos.x - stance) <= 6) {
        c.mossTask.reset();
        startClimb(c, *vine, k.to, std::nullopt);
    } else {
        errandWalkTo(c, stance, 20);
    }
}

void World::mossStep(Creature& c, const MossTask::Kind::BuildPad& k, const Surface&)
{
    const MossVine* vine = findVine(k.vine);
    if (!vine || vine->length() <= k.height + 20) {
        endErrand(c);
        return;
    }
    const double stance = vine->x + 14 * vine->outward();
    if (std::abs(c.pos.x - stance) <= 6) {
        c.mossTask.reset();
        const MossVine copy = *vine;
        startClimb(c, copy, copy.bottom + k.height, k.height);
    } else {
        errandWalkTo(c, stance, 20);
    }
}

void World::mossStep(Creature& c, const MossTask::Kind::Plant& k, const Surface& s)
{
    const auto line = bed(k.window);
    if (s.ownerID != k.window || !line) {
        endErrand(c);
        return;
    }
    if (c.mossTask->acting) {
        nextPatchID += 1;
        mossPatches.push_back(MossPatch{nextPatchID, k.window, k.offset, 0.08, clock});
        mossEvents.push_back(MossEvent::Planted{nextPatchID, c.id});
        finishWithReact(c);
        return;
    }
    const double x = line->minX + k.offset;
    if (std::abs(c.pos.x - x) > 6) {
        errandWalkTo(c, x, 20);
        return;
    }
    c.carrying.reset();  // the sprout goes into the ground
    startAct(c, 2.4);
}

void World::mossStep(Creature& c, const MossTask::Kind::Tend& k, const Surface&)
{
    auto patch = std::find_if(mossPatches.begin(), mossPatches.end(), [&](const MossPatch& p) { return p.id == k.patch; });
    if (patch == mossPatches.end()) {
        endErrand(c);
        return;
    }
    const auto line = bed(patch->windowID);
    const double x = patch->offset + (line ? line->minX : 0);
    if (c.mossTask->acting) {
        patch->size = std::min(1.0, patch->size + 0.2);
        patch->lastTended = clock;
        mossCare = std::min(1.0, mossCare + 0.1);
        finishQuietly(c, 0.6);
        return;
    }
    if (std::abs(c.pos.x - x) > 8) {
        errandWalkTo(c, x, 20);
        return;
    }
    startAct(c, 2.2);
    mossEvents.push_back(MossEvent::Tended{k.patch, c.id});
}

void World::mossStep(Creature& c, const MossTask::Kind::Trim& k, const Surface& s)
{
    const auto window = windows.find(k.window);
    if (window == windows.end() || s.ownerID != k.window) {
        endErrand(c);
        return;
    }
    const double x = window->second.x + k.offset;
    if (c.mossTask->acting) {
        mossMinutes = std::max(0.0, mossMinutes - 8);
        mossCare = std::min(1.0, mossCare + 0.06);
        mossEvents.push_back(MossEvent::Trimmed{{x, s.y}, c.id});
        finishQuietly(c, 0.6);
        return;
    }
    if (std::abs(c.pos.x - x) > 6) {
        errandWalkTo(c, x, 20);
        return;
    }
    startAct(c, 2.6);
}

void World::mossStep(Creature& c, const MossTask::Kind::Water& k, const Surface& s)
{
    const auto window = windows.find(k.window);
    if (window == windows.end() || s.ownerID != k.window) {
        endErrand(c);
        return;
    }
    const double x = window->second.x + k.offset;
    if (c.mossTask->acting) {
        if (c.hasRainwater) {
            mossCare = std::min(1.0, mossCare + 0.5);
            c.hasRainwater = false;
            mossEvents.push_back(MossEvent::Watered{{x + 20, s.y}, c.id});
        } else {
            mossCare = std::min(1.0, mossCare + 0.25);
        }
        finishQuietly(c, 0.5);
        return;
    }
    if (std::abs(c.pos.x - x) <= 6) {
        startAct(c, 2.2);
        mossEvents.push_back(MossEvent::Watered{{x, s.y}, c.id});
    } else {
        errandWalkTo(c, x, 20);
    }
}

void World::mossStep(Creature& c, const MossTask::Kind::Prune& k, const Surface& s)
{
    fromVineTop(c, k.vine, true, s);
}

void World::mossStep(Creature& c, const MossTask::Kind::Slide& k, const Surface& s)
{
    fromVineTop(c, k.vine, false, s);
}

void World::fromVineTop(Creature& c, const std::string& key, bool prune, const Surface& s)
{
    const MossVine* found = findVine(key);
    if (!found || std::abs(s.y - found->top) >= 3) {
        endErrand(c);
        return;
    }
    const MossVine vine = *found;
    const double out = vine.outward();
    const double stance = vine.x - 14 * out;  // on the window top, beside the corner
    if (std::abs(c.pos.x - stance) > 6) {
        errandWalkTo(c, stance, 20);
        return;
    }
    c.mossTask.reset();

    if (prune) {
        // A friend on the same window top holds the strand while it is cut.
        Creature* holder = nullptr;
        for (const auto& other : creatures) {
            Creature& o = *other;
            if (o.id == c.id || o.job || o.expedition || o.play || o.climb || o.isAsleep() ||
                o.groundOwner != s.ownerID || inMotion(o.activity) || !(std::abs(o.pos.x - stance) < 700))
                continue;
            if (!holder || std::abs(o.pos.x - stance) < std::abs(holder->pos.x - stance))
                holder = &o;
        }
        if (holder)
            startMossTask(*holder, MossTask::Kind::Hold{key}, clamped(stance - 26 * out, s.minX + 6, s.maxX - 6));
    }

    c.clearSocial();
    VineClimb climb;
    climb.vine = key;
    climb.target = prune ? vine.top - (vine.top - vine.bottom) / 2 : vine.bottom;
    climb.pruning = prune;
    climb.sliding = !prune;
    c.climb = climb;
    c.groundOwner.reset();
    c.vel = Vec2::zero();
    c.pos = {vine.x, vine.top - 4};
    c.facing = out;
    c.enter(Activity::float_, 60);
    if (prune)
        mossEvents.push_back(MossEvent::Climbing{c.id});
    else
        mossEvents.push_back(MossEvent::Sliding{c.id});
}

void World::mossStep(Creature& c, const MossTask::Kind::Hold& k, const Surface& s)
{
    const MossVine* vine = findVine(k.vine);
    if (!vine) {
        endErrand(c);
        return;
    }
    if (c.mossTask->acting) {
        finishWithReact(c);
        return;
    }
    const double out = vine->outward();
    const double h = vine->x - 40 * out;
    if (std::abs(c.pos.x - h) <= 8 || h < s.minX || h > s.maxX) {
        c.facing = out;
        startAct(c, 5);
    } else {
        errandWalkTo(c, h, 15);
    }
}

void World::mossStep(Creature& c, const MossTask::Kind::Mow& k, const Surface& s)
{
    const auto window = windows.find(k.window);
    if (window == windows.end() || s.ownerID != k.window) {
        c.mowing = false;
        endErrand(c);
        return;
    }
    if (!c.mossTask->acting) {
        c.mossTask->acting = true;
        c.mowing = true;  // the creature mows as it walks
        const double target = clamped(window->second.x + k.to, s.minX + 8, s.maxX - 8);
        c.targetX = target;
        c.facing = target > c.pos.x ? 1 : -1;
        c.enter(Activity::walk, 14);
        return;
    }
    c.mowing = false;
    mossCare = std::min(1.0, mossCare + 0.08);
    mossEvents.push_back(MossEvent::Trimmed{{c.pos.x, s.y}, c.id});
    finishWithReact(c);
}

void World::mossStep(Creature& c, const MossTask::Kind::TendTree& k, const Surface&)
{
    if (c.groundOwner != k.pad) {
        endErrand(c);
        return;
    }
    if (c.mossTask->acting) {
        c.mossTask.reset();
        c.carrying.reset();
        c.idleVariant = "look";
        c.enter(Activity::idle, 2.0);
        return;
    }
    startAct(c, 2.6);
    mossEvents.push_back(MossEvent::TreeTended{c.pos, c.id});
}
