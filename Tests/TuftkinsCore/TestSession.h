#pragma once
// A scripted session for tests of the whole model: a troupe on a desktop,
// handled the way the application handles it — the user's hand (pointer
// sweeps, pokes, strokes, drags and throws), asks from the menu, the doorway
// to a linked screen, a desktop that changes — with every event queue drained
// after each step. The script draws from a generator of its own, so two
// sessions with the same seeds feed their worlds the same inputs.

#include "TestSpecies.h"
#include "Engine/World.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TestSession {

// Everything the application drains after a step, queue by queue.
struct Drained {
    std::vector<WorldEvent> events;
    std::vector<GroveEvent> grove;
    std::vector<ClaudeWorkEvent> claude;
    std::vector<BuildEvent> build;
    std::vector<TerrainEvent> terrain;
    std::vector<ExpeditionEvent> expedition;
    std::vector<MossEvent> moss;
    std::vector<SproutEvent> sprout;
    std::vector<TeamEvent> team;
    std::vector<ClaudePlanEvent> plan;
    std::vector<BonsaiEvent> bonsai;
    std::vector<MerchantEvent> merchant;
    std::vector<AdventureEvent> adventure;
    std::vector<GardenEvent> garden;
    std::vector<EcoEvent> eco;
    std::vector<HomeEvent> home;
    std::vector<SpectacleEvent> spectacle;

    bool operator==(const Drained&) const = default;

    template <class Visit>
    void forEachQueue(Visit&& visit) const
    {
        visit("events", events);
        visit("grove", grove);
        visit("claude", claude);
        visit("build", build);
        visit("terrain", terrain);
        visit("expedition", expedition);
        visit("moss", moss);
        visit("sprout", sprout);
        visit("team", team);
        visit("plan", plan);
        visit("bonsai", bonsai);
        visit("merchant", merchant);
        visit("adventure", adventure);
        visit("garden", garden);
        visit("eco", eco);
        visit("home", home);
        visit("spectacle", spectacle);
    }

    std::size_t total() const
    {
        std::size_t n = 0;
        forEachQueue([&](const char*, const auto& queue) { n += queue.size(); });
        return n;
    }

    // The queues with content and the case of each event, for messages.
    std::string describe() const
    {
        std::string out;
        forEachQueue([&](const char* name, const auto& queue) {
            if (queue.empty())
                return;
            out += std::string(name) + ":";
            for (const auto& e : queue)
                out += " " + std::to_string(e.value.index());
            out += "; ";
        });
        return out;
    }
};

inline Drained drainAll(World& world)
{
    Drained d;
    d.events = world.drainEvents();
    d.grove = world.drainGroveEvents();
    d.claude = world.drainClaudeEvents();
    d.build = world.drainBuildEvents();
    d.terrain = world.drainTerrainEvents();
    d.expedition = world.drainExpeditionEvents();
    d.moss = world.drainMossEvents();
    d.sprout = world.drainSproutEvents();
    d.team = world.drainTeamEvents();
    d.plan = world.drainPlanEvents();
    d.bonsai = world.drainBonsaiEvents();
    d.merchant = world.drainMerchantEvents();
    d.adventure = world.drainAdventureEvents();
    d.garden = world.drainGardenEvents();
    d.eco = world.drainEcoEvents();
    d.home = world.drainHomeEvents();
    d.spectacle = world.drainSpectacleEvents();
    return d;
}

struct Desktop {
    std::vector<Rect> screens;
    std::vector<WindowInfo> windows;  // front to back
    std::vector<std::optional<MenuBar>> menuBars;
};

// Two screens side by side, the first with a menu bar, and three windows.
inline Desktop plainDesktop()
{
    Desktop d;
    d.screens = {Rect{0, 0, 1440, 900}, Rect{1440, 0, 1280, 800}};
    d.menuBars = {MenuBar{24, {Span{400, 1100}}}, std::nullopt};
    d.windows = {
        WindowInfo{11, Rect{200, 300, 600, 400}, {40, 120}, {WindowSpan{60, 20, 300}}, false},
        WindowInfo{12, Rect{650, 150, 500, 300}, {}, {}, false},
        WindowInfo{13, Rect{1600, 100, 700, 450}, {80}, {}, true},
    };
    return d;
}

// A random number in [lo, hi] from the script's generator.
inline double between(SplitMix64& r, double lo, double hi) { return r.range(lo, hi); }

// A rectangle that is tiny, huge, ordinary, far off or at negative
// coordinates; sizes may be zero.
inline Rect oddRect(SplitMix64& r)
{
    const double x = between(r, -6000, 6000);
    const double y = between(r, -4000, 4000);
    switch (r.pick(5)) {
    case 0:
        return {x, y, std::floor(between(r, 0, 40)), std::floor(between(r, 0, 40))};
    case 1:
        return {x, y, between(r, 5000, 60000), between(r, 3000, 40000)};
    case 2:
        return {between(r, -200, 200), between(r, -200, 200), between(r, 200, 2400), between(r, 150, 1500)};
    case 3:
        return {between(r, -1e6, 1e6), between(r, -1e6, 1e6), between(r, 1, 3000), between(r, 1, 3000)};
    default:
        return {x, y, between(r, 300, 2500), between(r, 200, 1600)};
    }
}

// A desktop no one designs but sensing can report: any number of screens of
// any size, overlapping or apart, and windows anywhere, with repeated ids.
inline Desktop oddDesktop(SplitMix64& r)
{
    Desktop d;
    const std::size_t screenCount = r.pick(16) == 0 ? 0 : 1 + r.pick(3);
    for (std::size_t i = 0; i < screenCount; ++i) {
        Rect s = oddRect(r);
        if (i > 0 && r.pick(3) == 0) {  // beside, above or over the one before
            const Rect& p = d.screens[i - 1];
            const double dx[] = {p.w, -s.w, 0, p.w / 3};
            const double dy[] = {0, 0, p.h, p.h / 4};
            const std::size_t k = r.pick(4);
            s.x = p.x + dx[k];
            s.y = p.y + dy[k];
        }
        d.screens.push_back(s);
        if (r.pick(2) == 0) {
            MenuBar bar{std::floor(between(r, 0, 60)), {}};
            for (std::size_t k = r.pick(3); k > 0; --k) {
                const double lo = between(r, s.x - 100, s.x + s.w);
                bar.clear.push_back(Span{lo, lo + between(r, 0, 800)});
            }
            d.menuBars.push_back(bar);
        } else {
            d.menuBars.push_back(std::nullopt);
        }
    }
    // Now and then the menu bars do not match the screens one to one.
    if (r.pick(10) == 0)
        d.menuBars.resize(r.pick(4));
    for (std::size_t k = r.pick(9); k > 0; --k) {
        WindowInfo w;
        w.id = static_cast<std::int64_t>(1 + r.pick(7));
        if (!d.screens.empty() && r.pick(2) == 0) {  // on a screen, perhaps sticking out
            const Rect& s = d.screens[r.pick(d.screens.size())];
            w.frame = {between(r, s.x - 200, s.x + s.w), between(r, s.y - 200, s.y + s.h),
                       between(r, 0, s.w + 400), between(r, 0, s.h + 400)};
        } else {
            w.frame = oddRect(r);
        }
        for (std::size_t l = r.pick(3); l > 0; --l)
            w.ledges.push_back(between(r, -50, w.frame.h + 50));
        for (std::size_t l = r.pick(3); l > 0; --l) {
            const double lo = between(r, -50, w.frame.w);
            w.spans.push_back(WindowSpan{between(r, -20, w.frame.h + 20), lo, lo + between(r, 0, 400)});
        }
        w.isWidget = r.pick(6) == 0;
        d.windows.push_back(w);
    }
    return d;
}

// The troupe: a walker, a flier, a big one and a small one.
inline std::vector<SpeciesInfo> troupe()
{
    SpeciesInfo walker = TestSpecies::basic();
    SpeciesInfo flier = walker;
    flier.id = "flier";
    flier.flies = true;
    SpeciesInfo big = walker;
    big.id = "big";
    big.scale = 6;
    big.walkSpeed = 40;
    SpeciesInfo small = walker;
    small.id = "small";
    small.scale = 0.75;
    small.walkSpeed = 110;
    small.jumpPower = 1.4;
    return {walker, flier, big, small};
}

// Drives one world. With `odd` set the desktop is replaced by an odd one
// every simulated second; otherwise it is the plain desktop, whose windows
// move, close and reopen and whose second screen comes and goes.
class Session {
public:
    Session(std::uint64_t worldSeed, std::uint64_t scriptSeed, bool odd)
        : world(worldSeed), script(scriptSeed), odd_(odd), desktop_(odd ? oddDesktop(script) : plainDesktop())
    {
        // The switches the application sets at launch.
        world.gardenInMoss = true;
        world.setTopCornerPerches(true);
        world.dayFollowsClaude = true;
        world.crittersOn = true;
        world.rotateGrove = true;
        world.villageOn = false;
        world.railsOn = false;
        world.edgeVines = false;
        takeDesktop();
        for (const SpeciesInfo& s : troupe())
            world.spawn(s);
    }

    World world;
    SplitMix64 script;

    // Counts of what the script did, so a test can tell the session was lively.
    struct Tally {
        int pokes = 0, pets = 0, throws = 0, drops = 0, asksTaken = 0, asksRefused = 0, doorChanges = 0,
            sent = 0, passed = 0, arrived = 0, desktops = 0;
    } tally;

    // One frame of the application: the hand-over of the creatures that
    // walked out through the doorway after the last step, inputs, the step
    // and the drains. The world is as the step left it when this returns.
    Drained frame()
    {
        handOver();
        static constexpr double frameTimes[] = {1.0 / 60, 1.0 / 60, 1.0 / 24, 1.0 / 12, 0.3};
        const double dt = frameTimes[script.pick(5)];
        handTime_ += dt;

        desktopChanges();
        pointer(dt);
        hand();
        asks();
        doorway();
        if (script.pick(600) == 0)
            world.isNight = !world.isNight;
        if (script.pick(900) == 0)
            world.calm = !world.calm;
        if (script.pick(400) == 0)
            world.hushed = !world.hushed;
        world.wallClock += dt;

        world.step(dt);
        return drainAll(world);
    }

private:
    struct Hold {
        std::int64_t id;
        Vec2 at;        // the pointer
        Vec2 step;      // its motion per frame
        int framesLeft;
        bool letGoLate;  // a release after the hand stopped: a drop, no throw
    };
    struct Away {
        SpeciesInfo species;
        double backAt;
    };

    bool odd_;
    Desktop desktop_;
    double nextDesktopAt_ = 1;
    double nextSensingAt_ = 0;
    double handTime_ = 100;
    std::optional<Hold> hold_;
    std::optional<Vec2> sweepFrom_;
    std::vector<Away> away_;

    void takeDesktop() { world.setEnvironment(desktop_.screens, desktop_.windows, desktop_.menuBars); }

    Creature* anyCreature()
    {
        if (world.creatures.empty())
            return nullptr;
        return world.creatures[script.pick(world.creatures.size())].get();
    }

    void desktopChanges()
    {
        if (world.clock >= nextDesktopAt_) {
            nextDesktopAt_ += 1;
            if (odd_) {
                desktop_ = oddDesktop(script);
                ++tally.desktops;
            } else if (script.pick(4) == 0) {
                // A window closes or comes back; the second screen is unplugged or plugged in.
                Desktop plain = plainDesktop();
                switch (script.pick(3)) {
                case 0:
                    if (!desktop_.windows.empty()) {
                        const auto closing = static_cast<std::ptrdiff_t>(script.pick(desktop_.windows.size()));
                        desktop_.windows.erase(desktop_.windows.begin() + closing);
                    }
                    break;
                case 1:
                    desktop_.windows = plain.windows;
                    break;
                default:
                    if (desktop_.screens.size() == 2) {
                        desktop_.screens.pop_back();
                        desktop_.menuBars.pop_back();
                    } else {
                        desktop_.screens = plain.screens;
                        desktop_.menuBars = plain.menuBars;
                    }
                    break;
                }
                ++tally.desktops;
            }
            nextSensingAt_ = 0;
        }
        // The user drags a window a little now and then; sensing reports it
        // a few times a second, as the environment refresh does.
        if (!desktop_.windows.empty() && script.pick(20) == 0) {
            WindowInfo& w = desktop_.windows[script.pick(desktop_.windows.size())];
            w.frame.x += between(script, -30, 30);
            w.frame.y += between(script, -20, 20);
            nextSensingAt_ = 0;
        }
        if (world.clock >= nextSensingAt_) {
            takeDesktop();
            nextSensingAt_ = world.clock + 0.25;
        }
    }

    void pointer(double dt)
    {
        if (hold_) {
            world.cursor = hold_->at;
            return;
        }
        if (sweepFrom_) {
            // A fast sweep, some 150 points a frame: it startles creatures it passes.
            *sweepFrom_ += Vec2{150, 0};
            world.cursor = *sweepFrom_;
            if (script.pick(8) == 0)
                sweepFrom_.reset();
            return;
        }
        if (script.pick(300) == 0) {
            if (Creature* c = anyCreature())
                sweepFrom_ = c->pos + Vec2{-300, 0.4 * c->size().y};
            return;
        }
        if (script.pick(200) == 0) {
            world.cursor.reset();  // the pointer left for a while
            return;
        }
        const Vec2 from = world.cursor.value_or(Vec2{500, 300});
        world.cursor = from + Vec2{between(script, -400, 400) * dt, between(script, -300, 300) * dt};
    }

    void hand()
    {
        if (hold_) {
            Creature* c = world.creature(hold_->id);
            if (!c) {
                hold_.reset();
                return;
            }
            if (hold_->framesLeft-- > 0) {
                hold_->at += hold_->step;
                world.drag(*c, hold_->at, handTime_);
                return;
            }
            if (hold_->letGoLate) {
                ++tally.drops;
                world.endDrag(*c, handTime_ + 0.2);
            } else {
                ++tally.throws;
                world.endDrag(*c, handTime_);
            }
            hold_.reset();
            return;
        }
        Creature* c = anyCreature();
        if (!c)
            return;
        const Vec2 middle = c->pos + Vec2{0, 0.5 * c->size().y};
        const std::size_t roll = script.pick(1000);
        if (roll < 12) {
            if (Creature* under = world.creatureAt(middle)) {
                world.poke(*under);
                ++tally.pokes;
            }
        } else if (roll < 40) {
            world.pet(*c, between(script, 40, 160));
            ++tally.pets;
        } else if (roll < 46) {
            // Picked up and carried: sideways, up past the top of the screen,
            // or down, then thrown or dropped.
            Hold h{c->id, middle, {between(script, -40, 40), between(script, -20, 60)},
                   static_cast<int>(3 + script.pick(30)), script.pick(3) == 0};
            world.beginDrag(*c, h.at, handTime_);
            hold_ = h;
        }
    }

    void asks()
    {
        if (script.pick(150) != 0)
            return;
        Creature* c = anyCreature();
        if (!c)
            return;
        const std::vector<Idea> open = world.ideas(*c);
        if (!open.empty() && script.pick(4) != 0) {
            if (world.ask(*c, open[script.pick(open.size())]))
                ++tally.asksTaken;
        } else if (!world.ask(*c, allIdeas[script.pick(allIdeas.size())])) {
            ++tally.asksRefused;
        }
    }

    void doorway()
    {
        if (script.pick(700) == 0) {
            const std::optional<double> sides[] = {1.0, -1.0, std::nullopt};
            world.setDoor(sides[script.pick(3)]);
            ++tally.doorChanges;
            nextSensingAt_ = 0;  // the application refreshes after a door change
        }
        if (script.pick(500) == 0) {
            std::optional<std::int64_t> preferring;
            if (Creature* c = anyCreature(); c && script.pick(2) == 0)
                preferring = c->id;
            if (world.sendThroughDoor(preferring, script.pick(2) == 0))
                ++tally.sent;
        }
    }

    // Creatures past the doorway go to the linked screen and come back a
    // few seconds later, airborne or walking.
    void handOver()
    {
        for (const auto& c : world.creaturesPastDoor()) {
            if (hold_ && hold_->id == c->id)
                hold_.reset();
            away_.push_back(Away{c->species, world.clock + between(script, 1, 6)});
            world.remove(c->id);
            ++tally.passed;
        }
        for (auto it = away_.begin(); it != away_.end();) {
            if (world.clock < it->backAt) {
                ++it;
                continue;
            }
            const bool airborne = script.pick(2) == 0;
            if (!world.arriveThroughDoor(it->species, between(script, -0.5, 1.5), between(script, -400, 400),
                                         between(script, -200, 600), airborne)) {
                it->backAt = world.clock + 1;  // no screen to arrive on yet
                ++it;
                continue;
            }
            ++tally.arrived;
            it = away_.erase(it);
        }
    }
};

}  // namespace TestSession
