// What a creature does next: short fixed lists for a few situations, else
// the whole repertoire, leaning toward the coding agent's activity, drawn by
// weight. Building a list may draw from the generator (some candidate finders
// do); the brain's own options draw only when they are started.

#include "Engine/Brain.h"

#include "Engine/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 11> gardening{"plantMoss", "tendMoss",  "tend",     "buildPad",
                                                    "climbVine", "trimMoss",  "waterMoss", "pruneMoss",
                                                    "mowMoss",   "tendTree",  "plantFar"};
constexpr std::array<std::string_view, 30> lively{
    "walk",     "hop",  "chase",     "tag",   "follow", "stairs",   "rail",  "grapple", "glide", "bridge",
    "boost",    "treasure", "summit", "kite", "zip",    "dance",    "joinDance", "fly", "special", "icon",
    "peek",     "hobby", "visit",    "toss",  "catch",  "highFive", "stack", "greet",   "board", "bounce"};
constexpr std::array<std::string_view, 7> errands{"dockHop",     "dockVisit",    "meetCritter", "widgetMoss",
                                                  "chaseFirefly", "plantFar",    "visitFriend"};
constexpr std::array<std::string_view, 13> restful{"idle",     "sleep",  "napTogether", "goHome", "sitInTree",
                                                   "climbTree", "jumpUp", "soak",       "campfire", "chill",
                                                   "napInTree", "drink",  "notchNap"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The start actions the options share.
void settle(Creature& c, World& world, double lookChance, double lo, double hi)
{
    c.idleVariant = world.rng.halfOpen(0, 1) < lookChance ? "look" : "idle";
    c.enter(Activity::idle, world.rng.range(lo, hi));
}

void amble(Creature& c, World& world, double lo, double hi)
{
    c.facing = world.rng.halfOpen(0, 1) < 0.5 ? 1 : -1;
    c.enter(Activity::walk, world.rng.range(lo, hi));
}

void doze(Creature& c) { c.enter(Activity::yawn, c.animationLength(Activity::yawn)); }

void crouchLaunch(Creature& c, Vec2 velocity)
{
    c.pendingLaunch = velocity;
    c.enter(Activity::crouch, 0.16);
}

void faceToward(Creature& c, double x) { c.facing = x > c.pos.x ? 1 : -1; }

// A list builder whose `add` drops options that are not worth drawing.
struct ChoiceList {
    std::vector<Brain::Choice> choices;
    void add(std::string_view name, double weight, std::function<void()> start)
    {
        if (weight > 0)  // also false for NaN
            choices.push_back(Brain::Choice{std::string(name), weight, std::move(start)});
    }
    Brain::Add adder()
    {
        return [this](std::string_view name, double weight, std::function<void()> start) {
            add(name, weight, std::move(start));
        };
    }
};

bool onNotchOrCornerSpot(const Creature& c)
{
    return World::isNotchOwner(c.groundOwner);
}

// Whether the creature has room above it to hop: no screen holds it, or the
// top of the display is more than 60 points above its head's reach.
bool hasHeadroom(Creature& c, World& world)
{
    const auto s = world.screen(c.pos.x, c.pos.y);
    return !s || world.ceiling(*s) - c.pos.y - World::menuBarHeadRoom * c.size().y > 60;
}

bool carriesSomeone(const Creature& c, const World& world)
{
    const std::int64_t head = OwnerRange::creatureHead.owner(c.id);
    return std::any_of(world.creatures.begin(), world.creatures.end(),
                       [&](const auto& other) { return other->groundOwner == head; });
}

void addOwnBuildingOptions(Creature& c, World& world, ChoiceList& list, double e)
{
    if (auto gap = world.bridgeCandidate(c))
        list.add("bridge", 0.7, [&c, &world] { world.startBridge(c); });
    if (auto plan = world.stairCandidate(c)) {
        const double rise = plan->to.y - plan->from.y;
        const double weight = rise > 0.8 * world.maxJumpHeight * c.species.jumpPower ? 0.9 : 0.25;
        list.add("stairs", weight, [&c, &world, plan = *plan] { world.startStairs(c, plan); });
    }
    if (auto top = world.railCandidate(c))
        list.add("rail", 0.5, [&c, &world, top = *top] { world.startRail(c, top); });
    if (auto hook = world.grappleTarget(c))
        list.add("grapple", 0.3 * (e + 0.3), [&c, &world, hook = *hook] { world.startGrapple(c, hook); });
    if (auto direction = world.glideTarget(c))
        list.add("glide", 0.45, [&c, &world, direction = *direction] { world.startGlide(c, direction); });
}

void addPointerOptions(Creature& c, World& world, ChoiceList& list, double e)
{
    if (!world.cursor)
        return;
    const Vec2 pointer = *world.cursor;
    if (std::abs(pointer.y - c.pos.y) >= 220)
        return;
    const double dx = std::abs(pointer.x - c.pos.x);
    if (dx > 40 && dx < 700) {
        list.add("chase", (0.4 * c.bond + 0.4) * e, [&c, &world, pointer] {
            const double x = world.cursor.value_or(pointer).x;  // where the pointer is as the chase starts
            c.targetX = x;
            faceToward(c, x);
            c.enter(Activity::alert, std::max(c.animationLength(Activity::alert), 0.3));
            world.events.push_back(WorldEvent::Alert{c.id});
        });
    }
    if (dx < 240) {
        list.add("waveAtCursor", 1.2 * c.bond + 0.5, [&c, pointer] {
            faceToward(c, pointer.x);
            c.enter(Activity::wave, 1.3);
        });
    }
}

void addCompanyOptions(Creature& c, World& world, ChoiceList& list, double e)
{
    const std::vector<std::shared_ptr<Creature>> friends = world.nearbyFriends(c, 360);
    if (friends.empty())
        return;
    std::vector<std::shared_ptr<Creature>> awake;
    for (const auto& f : friends)
        if (f->activity != Activity::sleep && f->activity != Activity::yawn && f->activity != Activity::dizzy)
            awake.push_back(f);

    auto dancer = std::find_if(friends.begin(), friends.end(), [](const auto& f) { return f->activity == Activity::dance; });
    if (dancer != friends.end()) {
        list.add("joinDance", 1.4, [&c, &world, d = *dancer] {
            faceToward(c, d->pos.x);
            world.startDance(c, std::max(d->timer, 1.5), false);
        });
    }
    auto greetable = std::find_if(awake.begin(), awake.end(), [&](const auto& f) {
        auto last = c.lastGreet.find(f->id);
        return world.clock - (last == c.lastGreet.end() ? -999.0 : last->second) > 90;
    });
    if (greetable != awake.end())
        list.add("greet", 1.2, [&c, &world, f = *greetable] { world.startGreet(c, *f); });
    if (!awake.empty()) {
        list.add("tag", 0.55 * e, [&c, &world, awake] {
            Creature& f = *awake[world.rng.pick(awake.size())];
            const Activity a = f.activity;
            if (a == Activity::idle || a == Activity::walk || a == Activity::follow || a == Activity::wave)
                world.startTag(c, f);
            else
                world.startFollow(c, f);
        });
        list.add("follow", 0.4, [&c, &world, awake] { world.startFollow(c, *awake[world.rng.pick(awake.size())]); });
    }
    if (c.energy < 0.75) {
        auto sleeper = std::find_if(friends.begin(), friends.end(), [](const auto& f) { return f->activity == Activity::sleep; });
        if (sleeper != friends.end())
            list.add("napTogether", 1.6, [&c, &world, f = *sleeper] { world.startNap(c, *f); });
    }
    if (!c.standsOnHead() && !carriesSomeone(c, world)) {
        std::vector<std::shared_ptr<Creature>> carriers;
        for (const auto& f : friends)
            if ((f->activity == Activity::idle || f->activity == Activity::sleep) && !f->standsOnHead() &&
                !carriesSomeone(*f, world) && std::abs(f->pos.x - c.pos.x) < 260)
                carriers.push_back(f);
        if (!carriers.empty())
            list.add("stack", 0.18 * (0.3 + e), [&c, &world, carriers] {
                world.startStack(c, *carriers[world.rng.pick(carriers.size())]);
            });
    }
}

}  // namespace

bool Brain::isGardening(std::string_view name) { return contains(gardening, name); }
bool Brain::isLively(std::string_view name) { return contains(lively, name); }
bool Brain::isErrand(std::string_view name) { return contains(errands, name); }
bool Brain::isRestful(std::string_view name) { return contains(restful, name); }

void Brain::decide(Creature& c, World& world)
{
    ChoiceList list;
    if (world.hushed && !world.calm && !c.job && !onNotchOrCornerSpot(c)) {
        list.add("hushSit", 2.5, [&c, &world] { settle(c, world, 0.5, 4, 8); });
        list.add("tiptoe", 0.6, [&c, &world] { amble(c, world, 1, 2); });
        pickAndStart(list.choices, world);
        return;
    }
    if (world.calm) {
        list.add("doze", 3.0, [&c] { doze(c); });
        list.add("idle", 1.0, [&c, &world] {
            c.idleVariant = "idle";
            c.enter(Activity::idle, world.rng.range(3, 6));
        });
        list.add("amble", 0.3, [&c, &world] { amble(c, world, 1, 2); });
        if (world.canStartHobby(c))
            list.add("hobby", 1.5, [&c, &world] {
                if (!world.startHobby(c, std::nullopt, false))
                    c.enter(Activity::idle, 1);
            });
        pickAndStart(list.choices, world);
        return;
    }

    const Activity a = c.activity;
    const bool aloft = a == Activity::airborne || a == Activity::dragged || a == Activity::fly || a == Activity::float_;
    if (!c.groundOwner) {
        c.campfire = false;
    } else if (OwnerRange::desktopIcon.contains(*c.groundOwner) && !aloft) {
        list.add("sit", 3.0, [&c, &world] { settle(c, world, 0.5, 2.5, 5); });
        list.add("special", 0.4, [&c, &world] { world.startSpecial(c); });
        list.add("dance", 0.25, [&c, &world] { world.startDance(c, std::nullopt, false); });
        list.add("hopOff", 0.35, [&c] { crouchLaunch(c, {c.facing * 120, 420}); });
        pickAndStart(list.choices, world);
        return;
    } else {
        c.campfire = false;
        if (OwnerRange::bonsaiTree.contains(*c.groundOwner)) {
            list.add("sitInTree", 2.0, [&c, &world] { settle(c, world, 0.5, 3, 7); });
            if (c.energy < 0.75 || world.isNight)
                list.add("napInTree", 3.0, [&c, &world] {
                    c.enter(Activity::sleep, world.rng.range(40, 120));
                    world.events.push_back(WorldEvent::FellAsleep{c.id});
                });
            list.add("hopDown", 0.4, [&c] { crouchLaunch(c, {c.facing * 140, 380}); });
            pickAndStart(list.choices, world);
            return;
        }
    }

    if (c.play) {
        // A player waits for the ball; the game moves it on.
        c.enter(Activity::idle, 0.4);
        return;
    }
    pickAndStart(reweighted(general(c, world), world), world);
}

std::vector<Brain::Choice> Brain::general(Creature& c, World& world)
{
    ChoiceList list;
    const Brain::Add add = list.adder();
    const double e = c.energy;

    world.bonsaiChoices(c, add);
    world.groveChoices(c, add);
    world.playChoices(c, add);
    world.kiteChoices(c, add);
    world.expeditionChoices(c, add);

    if (auto plan = world.boostCandidate(c, false))
        list.add("boost", 0.9, [&c, &world, plan = *plan] { world.startBoost(c, plan); });

    world.mossChoices(c, add);
    world.sproutChoices(c, add);
    world.fireflyChoices(c, add);
    world.ecoChoices(c, add);
    world.snowChoices(c, add);
    world.notchChoices(c, add);
    world.cornerChoices(c, add);
    world.screenVisitChoices(c, add);

    if (!c.job && !c.play && !c.expedition && c.isGrounded()) {
        for (const Zipline& line : world.allZiplines()) {
            if (std::abs(line.top.x - c.pos.x) < 50 && std::abs(line.top.y - Zipline::hang - c.pos.y) < 4) {
                list.add("zip", 1.1, [&c, &world, id = line.id] { world.rideZip(c, id); });
                break;
            }
        }
    }

    world.ferryChoices(c, add);
    world.villageChoices(c, add);
    world.cartChoices(c, add);
    if (c.groundOwner && OwnerRange::cartDeck.contains(*c.groundOwner))
        return std::move(list.choices);

    if (!world.spectacle && !c.job)
        addOwnBuildingOptions(c, world, list, e);

    list.add("idle", 1.0, [&c, &world] { settle(c, world, 0.35, 1.2, 3.5); });
    list.add("walk", 1.3 * (0.4 + e), [&c, &world] {
        c.facing = world.rng.halfOpen(0, 1) < 0.5 ? 1 : -1;
        c.edgeDecisionMade = false;
        c.enter(Activity::walk, world.rng.range(1.5, 4.5));
    });

    if (hasHeadroom(c, world)) {
        const auto under = world.supportingSurface(c);
        if (under && under->kind == Surface::Kind::windowTop)
            list.add("bounceOnWindow", 0.3 * (0.4 + e), [&c, &world] {
                c.bounces = static_cast<std::int64_t>(world.rng.range(2, 4.99));
                crouchLaunch(c, {0, std::sqrt(2 * world.gravity * 60 * c.species.jumpPower)});
            });
        list.add("hop", 0.3 * e, [&c, &world] {
            const double h = world.rng.range(30, 60) * c.species.jumpPower;
            const double dx = c.facing * world.rng.range(40, 110);
            crouchLaunch(c, {dx, std::sqrt(2 * world.gravity * h)});
        });
    }

    if (auto launch = world.jumpTarget(c))
        list.add("jumpUp", 1.1 * (0.3 + e), [&c, v = *launch] { crouchLaunch(c, v); });
    if (auto launch = world.officeVisit(c))
        list.add("officeRoof", 0.8 * (0.3 + e), [&c, v = *launch] { crouchLaunch(c, v); });
    world.officeRoofChoices(c, add);
    world.officeFloatChoice(c, add);

    if (c.species.flies)
        list.add("fly", 0.8 * (0.3 + e), [&c, &world] { world.startFlight(c, std::nullopt); });
    list.add("special", 0.3 * (0.3 + e), [&c, &world] { world.startSpecial(c); });
    if (auto icon = world.iconToVisit(c))
        list.add("icon", 0.25, [&c, &world, icon = *icon] { world.startIconVisit(c, icon); });
    if (auto x = world.flowerToTend(c))
        list.add("tend", 0.3, [&c, &world, x = *x] { world.startTending(c, x); });
    if (Creature* worker = world.workerToVisit(c))
        list.add("visit", 0.7, [&c, &world, id = worker->id] {
            if (Creature* w = world.creature(id))
                world.startVisit(c, *w);
        });
    if (world.canStartHobby(c))
        list.add("hobby", 0.5, [&c, &world] {
            if (!world.startHobby(c, std::nullopt, std::nullopt))
                c.enter(Activity::idle, 1);
        });
    list.add("dance", 0.1 * e, [&c, &world] { world.startDance(c, std::nullopt, true); });
    if (e < 0.55)
        list.add("sleep", (0.55 - e) * 6 * c.species.sleepiness, [&c] { doze(c); });
    {
        const auto [lo, hi] = world.horizontalLimits(c, c.pos.y + 1, false);
        if (std::min(hi - c.pos.x, c.pos.x - lo) < 500 && c.groundOwner && *c.groundOwner < 0)
            list.add("peek", 0.18, [&c, &world] {
                if (!world.startPeek(c))
                    c.enter(Activity::idle, 1);
            });
    }
    addPointerOptions(c, world, list, e);

    addCompanyOptions(c, world, list, e);

    if (world.dayFollowsClaude && world.claudeAround && world.clock - world.lastClaudeWorkAt > 120) {
        const auto under = world.supportingSurface(c);
        if (under && under->kind != Surface::Kind::floor)
            list.add("chill", 3.0, [&c, &world] { settle(c, world, 0.6, 10, 28); });
    }

    world.pantryChoices(c, add);
    world.nestChoices(c, add);
    world.homesteadChoices(c, add);
    world.patchChoices(c, add);
    world.lanternChoices(c, add);
    world.seasonChoices(c, add);
    world.skyChoices(c, add);
    return std::move(list.choices);
}

std::vector<Brain::Choice> Brain::reweighted(std::vector<Choice> choices, const World& world)
{
    if (!world.dayFollowsClaude)
        return choices;
    const double quiet = world.clock - world.lastClaudeWorkAt;
    auto factor = [&](std::string_view name) -> double {
        if (!world.claudeAround && quiet >= 90) {
            if (world.isNight) {
                if (isRestful(name))
                    return 1.6;
                if (isLively(name))
                    return 0.6;
                return 1;
            }
            if (isGardening(name) || isErrand(name))
                return 3.2;
            if (isLively(name))
                return 1.4;
            if (name == "sleep" || name == "goHome" || name == "notchNap")
                return 0.35;
            if (name == "idle" || name == "chill")
                return 0.5;
            return 1;
        }
        if (quiet < 90) {
            if (isGardening(name))
                return 4;
            if (name == "sleep" || name == "goHome")
                return 0.4;
            if (name == "idle")
                return 0.5;
            return 1;
        }
        if (world.claudeAround && quiet > 120) {
            if (isLively(name))
                return 0.25;
            if (isRestful(name))
                return 2.5;
            return 1;
        }
        return 1;
    };
    for (Choice& choice : choices)
        choice.weight *= factor(choice.name);
    return choices;
}

void Brain::pickAndStart(const std::vector<Choice>& choices, World& world)
{
    double total = 0;
    for (const Choice& choice : choices)
        total += choice.weight;
    double x = world.rng.range(0, total);
    if (choices.empty())
        return;
    for (const Choice& choice : choices) {
        x -= choice.weight;
        if (x <= 0) {
            choice.start();
            return;
        }
    }
    choices.back().start();
}
