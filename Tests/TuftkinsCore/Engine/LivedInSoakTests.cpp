// Two days of a lived-in world: ten creatures on three screens with forty
// windows that open, move and close, every switch as the application sets
// it, a coding session every hour, stepped at the application's tick rates.
// After the first day nothing may pile up, no creature may hang in one
// activity for an hour, and no number may stop being finite.

#include "LivedInWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace LivedInSoak {

constexpr double hour = 3600;

// One container of the World and what bounds it besides its size after the
// first day.
struct Measure {
    std::string name;
    std::size_t size = 0;
    // A cap the model keeps by design.
    std::optional<std::size_t> cap;
    // Rebuilt from the desk and the features on it, or holding things that
    // come and go within minutes (seeds in flight, bridges that crumble when
    // their windows move): its size follows the windows' layout of the
    // moment, so the first day's highest size bounds it.
    bool fluctuates = false;
};

// Every container member of the World (World.h and each feature's members),
// the grove's and the bonsai book's, and those every creature carries. The
// step's two scratch lists are private and emptied by every step.
std::vector<Measure> measure(const World& w, std::size_t creatures, std::size_t projects)
{
    std::vector<Measure> m;
    const auto add = [&](std::string name, std::size_t size, std::optional<std::size_t> cap = std::nullopt,
                         bool fluctuates = false) {
        m.push_back({std::move(name), size, cap, fluctuates});
    };
    const auto fluctuating = [&](std::string name, std::size_t size) {
        add(std::move(name), size, std::nullopt, true);
    };

    // The engine.
    add("dockIcons", w.dockIcons.size());
    add("birthdayIDs", w.birthdayIDs.size());
    add("crowned", w.crowned.size());
    fluctuating("iconSurfaces", w.iconSurfaces.size());
    fluctuating("builtSurfaces", w.builtSurfaces.size());
    add("screens", w.screens.size(), LivedInWorld::screenCount);
    add("windows", w.windows.size(), LivedInWorld::maxWindows);
    add("menuBars", w.menuBars.size(), LivedInWorld::screenCount);
    fluctuating("topEdges", w.topEdges.size());
    add("windowOrder", w.windowOrder.size(), LivedInWorld::maxWindows);
    add("widgetIDs", w.widgetIDs.size(), LivedInWorld::maxWindows);
    fluctuating("surfaces", w.surfaces.size());
    add("creatures", w.creatures.size(), creatures);
    add("events", w.events.size());
    add("dragSamples", w.dragSamples.size());

    // Work.
    fluctuating("podPlacements", w.podPlacements.size());
    add("claudeEvents", w.claudeEvents.size());
    add("planEvents", w.planEvents.size());
    fluctuating("gardenSpots", w.gardenSpots().size());

    // Moss.
    // Kept per window strand while its window is open: two corners a window.
    add("strandGrowth", w.strandGrowth.size(), 2 * LivedInWorld::maxWindows);
    fluctuating("mossVines", w.mossVines.size());
    add("mossPads", w.mossPads.size());
    fluctuating("mossBridges", w.mossBridges.size());
    // A bare window top takes one patch from an errand; blown seeds stop at
    // five patches on a window.
    add("mossPatches", w.mossPatches.size(), 5 * LivedInWorld::maxWindows);
    fluctuating("mossPadSurfaces", w.mossPadSurfaces.size());
    add("mossEvents", w.mossEvents.size());

    // Garden and sprouts.
    add("gardenEvents", w.gardenEvents.size());
    // Win flags last for the day they were planted: the count at one hour
    // depends on how the day went, up to twelve a window.
    add("winFlags", w.winFlags.size(), 12 * LivedInWorld::maxWindows);
    add("summarySigns", w.summarySigns.size(), creatures);
    add("sprouts", w.sprouts.size(), static_cast<std::size_t>(World::sproutLimit));
    // Kept only for sprouts that still stand.
    add("sproutWatered", w.sproutWatered.size(), static_cast<std::size_t>(World::sproutLimit));
    fluctuating("pendingSeeds", w.pendingSeeds.size());
    add("sproutEvents", w.sproutEvents.size());

    // Grove, merchant and ferry.
    fluctuating("groveLedges", w.groveLedges.size());
    fluctuating("groveSurfaces", w.groveSurfaces.size());
    add("groveEvents", w.groveEvents.size());
    add("merchantEvents", w.merchantEvents.size());
    add("adventureEvents", w.adventureEvents.size());
    if (w.grove) {
        add("grove.plants", w.grove->plants.size(), static_cast<std::size_t>(Grove::maxPlots));
        add("grove.village", w.grove->village.size(), static_cast<std::size_t>(Grove::maxHouses));
        add("grove.gems", w.grove->gems.size(), 5);  // one count per kind of gem
    }

    // Home and homestead.
    add("vegPatch", w.vegPatch.size(), 3);
    add("mailbox", w.mailbox.size());
    add("mossLanterns", w.mossLanterns.size());
    add("seedTin", w.seedTin.size(), PatchPlot::allCrops.size());
    add("birds", w.birds.size());
    add("homeEvents", w.homeEvents.size());

    // Building.
    fluctuating("bridges", w.bridges.size());
    add("stairs", w.stairs.size());
    add("rails", w.rails.size());
    add("buildEvents", w.buildEvents.size());
    add("terrainEvents", w.terrainEvents.size());
    add("teamEvents", w.teamEvents.size());

    // Expeditions.
    add("ziplines", w.ziplines.size(), 4);  // the model keeps the newest four, each for 420 s
    // A chest comes every 20 to 40 minutes and goes when it is opened: at
    // any hour one may be waiting, whatever there was the day before.
    fluctuating("chests", w.chests.size());
    add("flags", w.flags.size());
    add("expeditionEvents", w.expeditionEvents.size());

    // Sky.
    add("pendingEvents", w.pendingEvents.size());
    add("snowmen", w.snowmen.size(), static_cast<std::size_t>(World::snowmanLimit));
    add("spectacle.shards", w.spectacle ? w.spectacle->shards.size() : 0);
    add("spectacle.events", w.spectacle ? w.spectacle->events.size() : 0);

    // Wildlife and play.
    add("fireflies", w.fireflies.size(), static_cast<std::size_t>(World::fireflyLimit));
    add("playBalls", w.playBalls.size());
    add("pendingThrows", w.pendingThrows.size());
    add("critters", w.critters.size(), static_cast<std::size_t>(World::critterLimit));
    add("dockBouncing", w.dockBouncing.size());
    add("ecoEvents", w.ecoEvents.size());

    // Compact life.
    add("spookedAt", w.spookedAt.size(), creatures);
    add("dropTarget", w.dropTarget.size(), creatures);

    // Bonsai.
    add("liveBonsai", w.liveBonsai.size(), projects);
    fluctuating("bonsaiPlacements", w.bonsaiPlacements.size());
    fluctuating("terminalLedges", w.terminalLedges.size());
    fluctuating("attachedSurfaces", w.attachedSurfaces.size());
    fluctuating("attachedOwnerWindow", w.attachedOwnerWindow.size());
    add("bonsaiEvents", w.bonsaiEvents.size());
    add("bonsaiBook.trees", w.bonsaiBook.trees.size(), projects);
    std::size_t branches = 0, milestones = 0;
    for (const Bonsai& tree : w.bonsaiBook.trees) {
        branches += tree.branches.size();
        milestones += tree.milestones.size();
    }
    add("bonsai branches", branches, projects * static_cast<std::size_t>(Bonsai::maxBranches));
    // Five edit, four session and three task milestones a tree.
    add("bonsai milestones", milestones, projects * 12);

    // Office.
    add("officeRoofs", w.officeRoofs.size());

    // What the creatures carry, summed over the troupe.
    std::size_t greets = 0, bloomed = 0, plants = 0, legs = 0;
    for (const auto& c : w.creatures) {
        greets += c->lastGreet.size();
        if (c->job) {
            bloomed += c->job->garden.bloomed.size();
            plants += c->job->garden.plants.size();
        }
        if (c->expedition)
            legs += c->expedition->legs.size();
    }
    add("creature lastGreet", greets, creatures * (creatures - 1));
    add("job garden bloomed", bloomed);
    add("job garden plants", plants, creatures * static_cast<std::size_t>(GardenBox::slots));
    fluctuating("expedition legs", legs);
    return m;
}

// Collects the names of the numbers that are not finite.
class Finite {
public:
    std::vector<std::string> bad;

    void operator()(const std::string& what, double v)
    {
        if (!std::isfinite(v))
            bad.push_back(what + " = " + std::to_string(v));
    }
    void operator()(const std::string& what, Vec2 v)
    {
        (*this)(what + ".x", v.x);
        (*this)(what + ".y", v.y);
    }
    void operator()(const std::string& what, const Surface& s)
    {
        (*this)(what + ".y", s.y);
        (*this)(what + ".minX", s.minX);
        (*this)(what + ".maxX", s.maxX);
    }
    void operator()(const std::string& what, const Rect& r)
    {
        (*this)(what + ".x", r.x);
        (*this)(what + ".y", r.y);
        (*this)(what + ".w", r.w);
        (*this)(what + ".h", r.h);
    }
    template <class T>
    void operator()(const std::string& what, const std::optional<T>& v)
    {
        if (v)
            (*this)(what, *v);
    }
    template <class T>
    void each(const std::string& what, const std::vector<T>& items)
    {
        for (std::size_t i = 0; i < items.size(); ++i)
            (*this)(what + "[" + std::to_string(i) + "]", items[i]);
    }
};

void checkCreature(Finite& f, const Creature& c)
{
    const std::string n = "creature " + std::to_string(c.id) + " (" + std::string(name(c.activity)) + ") ";
    f(n + "pos", c.pos);
    f(n + "vel", c.vel);
    f(n + "prevPos", c.prevPos);
    f(n + "pendingLaunch", c.pendingLaunch);
    f(n + "grabOffset", c.grabOffset);
    f(n + "facing", c.facing);
    f(n + "timer", c.timer);
    f(n + "animTime", c.animTime);
    f(n + "energy", c.energy);
    f(n + "buildTimer", c.buildTimer);
    f(n + "arrivedAt", c.arrivedAt);
    f(n + "signUntil", c.signUntil);
    f(n + "grappleTime", c.grappleTime);
    f(n + "petAmount", c.petAmount);
    f(n + "bumpCooldown", c.bumpCooldown);
    f(n + "startleCooldown", c.startleCooldown);
    f(n + "tagImmunity", c.tagImmunity);
    f(n + "beatTimer", c.beatTimer);
    f(n + "animSpeed", c.animSpeed);
    f(n + "lastPoke", c.lastPoke);
    f(n + "lastSnap", c.lastSnap);
    f(n + "visitUntil", c.visitUntil);
    f(n + "hobbyRestUntil", c.hobbyRestUntil);
    f(n + "bond", c.bond);
    f(n + "targetX", c.targetX);
    f(n + "lanternUntil", c.lanternUntil);
    f(n + "cameByFerry", c.cameByFerry);
    f(n + "grapple", c.grapple);
    f(n + "homeUntil", c.homeUntil);
    f(n + "flyTarget", c.flyTarget);
    f(n + "peekX", c.peekX);
    f(n + "tendX", c.tendX);
    f(n + "floatTarget", c.floatTarget);
    for (const auto& [id, at] : c.lastGreet)
        f(n + "lastGreet", at);
    if (c.play)
        f(n + "play.t", c.play->t);
    if (c.zip)
        f(n + "zip.t", c.zip->t);
    if (c.climb) {
        f(n + "climb.target", c.climb->target);
        f(n + "climb.hangUntil", c.climb->hangUntil);
        f(n + "climb.weaving", c.climb->weaving);
        f(n + "climb.padHeight", c.climb->padHeight);
    }
    if (c.mossTask) {
        f(n + "mossTask.actUntil", c.mossTask->actUntil);
        f(n + "mossTask.started", c.mossTask->started);
    }
    if (c.expedition) {
        const Expedition& e = *c.expedition;
        f(n + "expedition.legStarted", e.legStarted);
        f(n + "expedition.startedAt", e.startedAt);
        f(n + "expedition.strayedSince", e.strayedSince);
        for (const Leg& leg : e.legs) {
            f(n + "leg.from", leg.from);
            f(n + "leg.to", leg.to);
            f(n + "leg.actX", leg.actX);
            f(n + "leg.dir", leg.dir);
        }
    }
    if (c.job) {
        const Job& j = *c.job;
        f(n + "job.shelfSide", j.shelfSide);
        f(n + "job.lastShelfMinX", j.lastShelfMinX);
        f(n + "job.lastShelfY", j.lastShelfY);
        f(n + "job.bounceAt", j.bounceAt);
        f(n + "job.bounceSpot", j.bounceSpot);
        f(n + "job.workSeconds", j.workSeconds);
        f(n + "job.finishedAt", j.finishedAt);
        f(n + "job.propSide", j.propSide);
        f(n + "job.spot", j.spot);
        f(n + "job.gardenX", j.gardenX);
        f(n + "job.started", j.started);
        f(n + "job.poseTimer", j.poseTimer);
        f(n + "job.needsYouSince", j.needsYouSince);
        f(n + "job.lastKnock", j.lastKnock);
        f(n + "job.lastToolTime", j.lastToolTime);
        f(n + "job.weatherUntil", j.weatherUntil);
        if (j.wall)
            f(n + "job.wall.y", j.wall->y);
        if (j.snail)
            f(n + "job.snail.x", j.snail->x);
        if (j.spotWindow)
            f(n + "job.spotWindow.dx", j.spotWindow->dx);
        for (const auto& slot : j.garden.plants)
            if (slot) {
                f(n + "job.garden growth", slot->growth);
                f(n + "job.garden water", slot->water);
                f(n + "job.garden bugSince", slot->bugSince);
            }
    }
}

// Every number of the world that a step may change.
std::vector<std::string> nonFinite(const World& w)
{
    Finite f;
    for (const double World::*field : {&World::clock,
                                       &World::wallClock,
                                       &World::cursorSpeed,
                                       &World::lastClaudeWorkAt,
                                       &World::mossMinutes,
                                       &World::mossCare,
                                       &World::nextMossTaskAt,
                                       &World::lastVineBuild,
                                       &World::testMood,
                                       &World::nextSproutAt,
                                       &World::lastCornerUse,
                                       &World::cornerShownAt,
                                       &World::lastHomeArrival,
                                       &World::rainBarrel,
                                       &World::nextBasketAt,
                                       &World::nextBarrelAt,
                                       &World::mailLastHover,
                                       &World::nextLanternAt,
                                       &World::nextPatchAt,
                                       &World::porchLeaves,
                                       &World::roofSnow,
                                       &World::nextSweepAt,
                                       &World::nextBirdAt,
                                       &World::nextNudgeAt,
                                       &World::nextForageAt,
                                       &World::nextSupperAt,
                                       &World::homeNudgedAt,
                                       &World::leafNudgedAt,
                                       &World::nextStairAt,
                                       &World::nextRailAt,
                                       &World::nextBoostAt,
                                       &World::lastPose,
                                       &World::lastMusicDance,
                                       &World::nextChestAt,
                                       &World::nextSummitAt,
                                       &World::nextExpeditionAt,
                                       &World::weatherPreviewUntil,
                                       &World::snowDepth,
                                       &World::nextSnowmanAt,
                                       &World::nextStargazeAt,
                                       &World::nextFireflyAt,
                                       &World::fireflyPreviewUntil,
                                       &World::nextKiteAt,
                                       &World::nextCritterAt,
                                       &World::nextDockPlayAt,
                                       &World::nextCornerTripAt,
                                       &World::nextScreenVisitAt,
                                       &World::nextNotchTripAt,
                                       &World::compactOverflowUntil,
                                       &World::_nurserySide})
        f("world field", w.*field);
    f("lastCursor", w.lastCursor);
    f("nextFerryAt", w.nextFerryAt);
    f("nextMerchantAt", w.nextMerchantAt);
    f("mailHoverSince", w.mailHoverSince);
    f("homeHoverSince", w.homeHoverSince);

    for (const auto& c : w.creatures)
        checkCreature(f, *c);
    f.each("surfaces", w.surfaces);
    f.each("builtSurfaces", w.builtSurfaces);
    f.each("topEdges", w.topEdges);
    f.each("groveSurfaces", w.groveSurfaces);
    f.each("mossPadSurfaces", w.mossPadSurfaces);
    f.each("attachedSurfaces", w.attachedSurfaces);
    for (const auto& [id, frame] : w.windows)
        f("window " + std::to_string(id), frame);

    for (const auto& [key, growth] : w.strandGrowth)
        f("strandGrowth " + key, growth);
    for (const MossVine& v : w.mossVines) {
        f("vine " + v.key + " x", v.x);
        f("vine " + v.key + " bottom", v.bottom);
        f("vine " + v.key + " top", v.top);
    }
    for (const MossPad& p : w.mossPads)
        f("moss pad height", p.height);
    for (const MossBridge& b : w.mossBridges) {
        f("moss bridge " + b.key + " minX", b.minX);
        f("moss bridge " + b.key + " maxX", b.maxX);
        f("moss bridge " + b.key + " y", b.y);
    }
    for (const MossPatch& p : w.mossPatches) {
        f("moss patch offset", p.offset);
        f("moss patch size", p.size);
        f("moss patch lastTended", p.lastTended);
    }
    for (const MossSprout& s : w.sprouts) {
        f("sprout offset", s.offset);
        f("sprout growth", s.growth);
        f("sprout ripeAt", s.ripeAt);
    }
    for (const auto& [id, at] : w.sproutWatered)
        f("sproutWatered", at);
    for (const PendingSeed& s : w.pendingSeeds) {
        f("pending seed at", s.at);
        f("pending seed offset", s.offset);
    }
    for (const WinFlag& flag : w.winFlags)
        f("window flag offset", flag.offset);
    for (const auto& [id, sign] : w.summarySigns)
        f("summary sign until", sign.until);
    if (w.picnic) {
        f("picnic x", w.picnic->x);
        f("picnic y", w.picnic->y);
        f("picnic until", w.picnic->until);
    }
    if (w.blanket) {
        f("blanket x", w.blanket->x);
        f("blanket y", w.blanket->y);
        f("blanket until", w.blanket->until);
    }

    if (w.grove) {
        for (const GrovePlant& p : w.grove->plants) {
            f("grove plant x", p.x);
            f("grove plant sparks", p.sparks);
        }
        for (const House& h : w.grove->village) {
            f("house x", h.x);
            f("house w", h.w);
            f("house h", h.h);
        }
        f("grove nextCornerChange", w.grove->nextCornerChange);
    }
    for (const GroveLedge& l : w.groveLedges) {
        f("grove ledge y", l.y);
        f("grove ledge minX", l.minX);
        f("grove ledge maxX", l.maxX);
    }
    if (w.ferry) {
        f("ferry pos", w.ferry->pos);
        f("ferry target", w.ferry->target);
        f("ferry prev", w.ferry->prev);
        f("ferry dockedUntil", w.ferry->dockedUntil);
    }
    if (w.merchant) {
        f("merchant x", w.merchant->x);
        f("merchant target", w.merchant->target);
        f("merchant until", w.merchant->until);
    }

    for (const PatchPlot& p : w.vegPatch) {
        f("patch growth", p.growth);
        f("patch water", p.water);
    }
    for (const Postcard& card : w.mailbox)
        f("postcard at", card.at);
    for (const MossLantern& l : w.mossLanterns)
        f("lantern offset", l.offset);
    for (const Bird& b : w.birds) {
        f("bird pos", b.pos);
        f("bird vel", b.vel);
        f("bird perch", b.perch);
        f("bird until", b.until);
        f("bird hopAt", b.hopAt);
    }
    if (w.basket) {
        f("basket x", w.basket->x);
        f("basket y", w.basket->y);
        f("basket landingY", w.basket->landingY);
        f("basket waitedSince", w.basket->waitedSince);
    }

    for (const Bridge& b : w.bridges) {
        f("bridge y", b.y);
        f("bridge minX", b.minX);
        f("bridge maxX", b.maxX);
    }
    for (const Stair& s : w.stairs) {
        f("stair base", s.base);
        f("stair doneAt", s.doneAt);
        f("stair nextTake", s.nextTake);
    }
    for (const Rail& r : w.rails) {
        f("rail y", r.y);
        f("rail laid", r.laid);
        f("cart x", r.cart.x);
        f("cart vel", r.cart.vel);
    }
    for (const Zipline& z : w.ziplines) {
        f("zipline top", z.top);
        f("zipline bottom", z.bottom);
    }
    for (const Chest& c : w.chests) {
        f("chest pos", c.pos);
        f("chest offsetX", c.offsetX);
    }
    for (const Flag& flag : w.flags) {
        f("flag pos", flag.pos);
        f("flag offsetX", flag.offsetX);
    }

    if (w.spectacle) {
        f("spectacle age", w.spectacle->age);
        f("spectacle phaseT", w.spectacle->phaseT);
        for (const Shard& s : w.spectacle->shards) {
            f("shard pos", s.pos);
            f("shard vel", s.vel);
        }
    }
    for (const Snowman& s : w.snowmen) {
        f("snowman x", s.x);
        f("snowman built", s.built);
        f("snowman melt", s.melt);
    }
    for (const Firefly& ff : w.fireflies) {
        f("firefly local", ff.local);
        f("firefly vel", ff.vel);
        f("firefly phase", ff.phase);
    }
    for (const Critter& c : w.critters) {
        f("critter local", c.local);
        f("critter vel", c.vel);
        f("critter phase", c.phase);
        f("critter homeX", c.homeX);
        f("critter age", c.age);
    }
    for (const PlayBall& b : w.playBalls) {
        f("ball pos", b.pos);
        f("ball vel", b.vel);
    }
    if (w.kite) {
        f("kite pos", w.kite->pos);
        f("kite vel", w.kite->vel);
        f("kite length", w.kite->length);
    }
    for (const auto& [id, at] : w.spookedAt)
        f("spookedAt", at);
    for (const auto& [app, until] : w.dockBouncing)
        f("dockBouncing", until);
    for (const Bonsai& tree : w.bonsaiBook.trees) {
        f("bonsai minutes", tree.minutes);
        f("bonsai lastSeen", tree.lastSeen);
    }
    for (const BonsaiPlacement& p : w.bonsaiPlacements)
        f("bonsai placement", p.base);
    return f.bad;
}

// How long each creature has been in its current activity. The troupe
// neither grows nor shrinks here, so a creature keeps its place in the list.
class StuckWatch {
public:
    void look(const World& w, double now)
    {
        if (since_.size() != w.creatures.size())
            since_.assign(w.creatures.size(), Entry{Activity::idle, now, false});
        for (std::size_t i = 0; i < w.creatures.size(); ++i) {
            const Creature& c = *w.creatures[i];
            Entry& e = since_[i];
            if (e.activity != c.activity)
                e = Entry{c.activity, now, e.reported};
            if (now - e.since > hour && !e.reported) {
                e.reported = true;
                std::ostringstream why;
                why << "creature " << c.id << " (" << c.species.id << ") has been " << name(c.activity) << " for "
                    << now - e.since << " s at " << c.pos.x << "," << c.pos.y << (c.job ? ", has a job" : "")
                    << (c.homeUntil ? ", is at home" : "") << (c.mossTask ? ", runs an errand" : "")
                    << (c.expedition ? ", is on an expedition" : "");
                stuck.push_back(why.str());
            }
        }
    }

    std::vector<std::string> stuck;

private:
    struct Entry {
        Activity activity;
        double since;
        bool reported;
    };
    std::vector<Entry> since_;
};

// The soak's pace: 12 Hz, the slowest rate at which the application steps
// the world (its cap while the user is away), with the refreshes that would
// hand the world an unchanged desk left out. At the application's usual 24
// to 60 Hz, refreshing every 0.1 s, two days take some twenty times longer
// under the sanitizers.
LivedInWorld::Options soakPace()
{
    LivedInWorld::Options options;
    options.userAway = true;
    options.refreshOnlyChangedDesk = true;
    return options;
}

}  // namespace LivedInSoak

using namespace LivedInSoak;

TEST(LivedInWorld, AfterAnHourEveryFeatureIsAlive)
{
    LivedInWorld lived(soakPace());
    const double mossAtLaunch = lived.world.mossMinutes;
    lived.advance(hour);
    ASSERT_TRUE(lived.ensureExpedition());
    World& w = lived.world;
    EXPECT_GT(w.mossMinutes, mossAtLaunch);
    EXPECT_FALSE(w.mossVines.empty());
    ASSERT_TRUE(w.grove);
    EXPECT_FALSE(w.grove->plants.empty());
    EXPECT_TRUE(w.homePorch());
    EXPECT_FALSE(w.critters.empty());
    EXPECT_EQ(lived.sessionsStarted(), 1);
    EXPECT_TRUE(std::any_of(w.creatures.begin(), w.creatures.end(), [](const auto& c) {
        return c->job && c->job->kind == Job::Kind::claude && c->job->phase != Job::Phase::finished;
    }));
    EXPECT_GT(lived.windowMoves(), 50);
    EXPECT_GT(lived.windowsOpened(), 20);
    EXPECT_GT(lived.windowsClosed(), 20);
}

TEST(LivedInWorld, TwoDaysGrowNothingAfterTheFirstAndStayFinite)
{
    constexpr std::size_t creatures = 10;
    constexpr std::size_t projects = 3;
    LivedInWorld lived(soakPace());
    StuckWatch watch;
    std::vector<std::string> nonFiniteSeen;
    std::map<std::string, std::size_t> firstDayHigh;
    std::vector<Measure> atDayOne;
    double nextSample = 0;

    while (lived.now() < 48 * hour) {
        lived.tick();
        watch.look(lived.world, lived.now());
        if (lived.now() < nextSample)
            continue;
        nextSample += 60;
        if (nonFiniteSeen.empty())
            nonFiniteSeen = nonFinite(lived.world);
        if (lived.now() <= 24 * hour)
            for (const Measure& m : measure(lived.world, creatures, projects))
                firstDayHigh[m.name] = std::max(firstDayHigh[m.name], m.size);
        if (atDayOne.empty() && lived.now() >= 24 * hour)
            atDayOne = measure(lived.world, creatures, projects);
    }

    EXPECT_EQ(lived.sessionsStarted(), 48);
    ASSERT_EQ(lived.world.creatures.size(), creatures);
    EXPECT_TRUE(nonFiniteSeen.empty()) << nonFiniteSeen.front();
    for (const std::string& s : watch.stuck)
        ADD_FAILURE() << s;

    const std::vector<Measure> atDayTwo = measure(lived.world, creatures, projects);
    ASSERT_EQ(atDayOne.size(), atDayTwo.size());
    for (std::size_t i = 0; i < atDayTwo.size(); ++i) {
        const Measure& before = atDayOne[i];
        const Measure& after = atDayTwo[i];
        std::size_t limit = before.size;
        if (after.cap)
            limit = std::max(limit, *after.cap);
        if (after.fluctuates)
            limit = std::max(limit, firstDayHigh[after.name]);
        EXPECT_LE(after.size, limit) << after.name << " grew from " << before.size << " at hour 24 to " << after.size
                                     << " at hour 48";
    }
}
