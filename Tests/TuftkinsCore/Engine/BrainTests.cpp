#include "Engine/Brain.h"
#include "TestSpecies.h"
#include "TestWorld.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Troupe {
    World world{11};
    explicit Troupe(std::vector<WindowInfo> windows = {}, std::vector<Rect> screens = {screen0})
    {
        world.setEnvironment(screens, windows, std::vector<std::optional<MenuBar>>(screens.size()));
    }
    Creature& at(Vec2 pos, std::int64_t owner, Activity activity = Activity::idle)
    {
        Creature& c = world.spawn(TestSpecies::basic(), pos);
        c.groundOwner = owner;
        c.enter(activity, 0);
        return c;
    }
};

std::vector<std::string> names(const std::vector<Brain::Choice>& choices)
{
    std::vector<std::string> out;
    for (const auto& c : choices)
        out.push_back(c.name);
    return out;
}

std::optional<double> weightOf(const std::vector<Brain::Choice>& choices, std::string_view name)
{
    for (const auto& c : choices)
        if (c.name == name)
            return c.weight;
    return std::nullopt;
}

bool offers(const std::vector<Brain::Choice>& choices, std::string_view name) { return weightOf(choices, name).has_value(); }

// The index a weighted draw of `x` takes, walking the running sum.
std::size_t indexFor(const std::vector<double>& weights, double x)
{
    for (std::size_t i = 0; i < weights.size(); ++i) {
        x -= weights[i];
        if (x <= 0)
            return i;
    }
    return weights.size() - 1;
}

}  // namespace

TEST(BrainPick, DrawsByRunningSumAndStartsExactlyOne)
{
    const std::vector<double> weights{1, 2, 3};
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        World world(seed);
        SplitMix64 expected = world.rng;
        const std::size_t want = indexFor(weights, expected.range(0, 6));
        std::vector<int> started;
        std::vector<Brain::Choice> choices;
        for (std::size_t i = 0; i < weights.size(); ++i)
            choices.push_back({"option", weights[i], [&started, i] { started.push_back(static_cast<int>(i)); }});
        Brain::pickAndStart(choices, world);
        EXPECT_EQ(started, std::vector<int>{static_cast<int>(want)}) << seed;
        EXPECT_EQ(world.rng, expected);
    }
}

TEST(BrainPick, EmptyListStillDrawsOnce)
{
    World world(3);
    SplitMix64 expected = world.rng;
    expected.range(0, 0);
    Brain::pickAndStart({}, world);
    EXPECT_EQ(world.rng, expected);
}

TEST(BrainDecide, HushedWorldSitsOrTiptoes)
{
    Troupe t({WindowInfo{1, {100, 0, 600, 300}, {}, {}, false}});
    t.world.hushed = true;
    Creature& c = t.at({300, 300}, 1);
    SplitMix64 expected = t.world.rng;
    const bool sits = expected.range(0, 3.1) <= 2.5;
    const double r = expected.halfOpen(0, 1);
    const double timer = sits ? expected.range(4, 8) : expected.range(1, 2);
    Brain::decide(c, t.world);
    if (sits) {
        EXPECT_EQ(c.activity, Activity::idle);
        EXPECT_EQ(c.idleVariant, r < 0.5 ? "look" : "idle");
    } else {
        EXPECT_EQ(c.activity, Activity::walk);
        EXPECT_EQ(c.facing, r < 0.5 ? 1 : -1);
    }
    EXPECT_DOUBLE_EQ(c.timer, timer);
    EXPECT_EQ(t.world.rng, expected);
}

TEST(BrainDecide, OnTheNotchPorchAHushedCreatureDecidesAsUsual)
{
    // A tired creature dozes off only through the ordinary list; the hushed
    // list has no sleep in it.
    auto dozes = [](std::int64_t owner) {
        int yawns = 0;
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            Troupe t;
            t.world.rng = SplitMix64(seed);
            t.world.hushed = true;
            Creature& c = t.at({300, 0}, owner);
            c.energy = 0.05;
            Brain::decide(c, t.world);
            yawns += c.activity == Activity::yawn;
        }
        return yawns;
    };
    EXPECT_EQ(dozes(-1), 0);
    EXPECT_GT(dozes(OwnerRange::notchPorch), 0);
    EXPECT_GT(dozes(OwnerRange::cornerSpot.owner(4)), 0);
}

TEST(BrainDecide, CalmWorldDozesIdlesOrAmbles)
{
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Troupe t;
        t.world.rng = SplitMix64(seed);
        t.world.calm = true;
        t.world.maxHobbies = 0;  // no hobby on offer: the three quiet choices only
        Creature& c = t.at({300, 0}, -1);
        SplitMix64 expected = t.world.rng;
        const double x = expected.range(0, 4.3);
        Brain::decide(c, t.world);
        if (x <= 3.0)
            EXPECT_EQ(c.activity, Activity::yawn) << seed;
        else if (x <= 4.0)
            EXPECT_EQ(c.activity, Activity::idle) << seed;
        else
            EXPECT_EQ(c.activity, Activity::walk) << seed;
    }
}

TEST(BrainDecide, IconPerchKeepsTheCampfireFlagOnlyWhileStanding)
{
    Troupe t;
    Creature& c = t.at({300, 0}, World::iconOwnerBase - 3);
    c.campfire = true;
    Brain::decide(c, t.world);
    EXPECT_TRUE(c.campfire);
    const bool iconOutcome = c.activity == Activity::idle || c.activity == Activity::crouch ||
                             c.activity == Activity::airborne;
    EXPECT_TRUE(iconOutcome);

    Creature& falling = t.at({500, 0}, World::iconOwnerBase - 3, Activity::airborne);
    falling.campfire = true;
    Brain::decide(falling, t.world);
    EXPECT_FALSE(falling.campfire);
}

TEST(BrainDecide, NapInTreeOnlyWhenTiredOrAtNight)
{
    auto sleeps = [](double energy, bool night) {
        int naps = 0;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            Troupe t;
            t.world.rng = SplitMix64(seed);
            t.world.isNight = night;
            Creature& c = t.at({300, 0}, OwnerRange::bonsaiTree.owner(2));
            c.energy = energy;
            Brain::decide(c, t.world);
            if (c.activity == Activity::sleep) {
                ++naps;
                EXPECT_EQ(t.world.events.size(), 1u);
                EXPECT_TRUE(t.world.events[0].as<WorldEvent::FellAsleep>());
            }
        }
        return naps;
    };
    EXPECT_EQ(sleeps(0.8, false), 0);
    EXPECT_GT(sleeps(0.7, false), 0);
    EXPECT_GT(sleeps(0.8, true), 0);
}

TEST(BrainDecide, PlayersWaitWithoutDrawing)
{
    Troupe t;
    Creature& c = t.at({300, 0}, -1);
    c.play = PlayState{};
    const SplitMix64 before = t.world.rng;
    Brain::decide(c, t.world);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_DOUBLE_EQ(c.timer, 0.4);
    EXPECT_EQ(t.world.rng, before);
}

TEST(BrainReweight, FollowsTheCodingAgentsDay)
{
    struct Case {
        bool around;
        double quietFor;
        bool night;
        std::vector<double> factors;  // for gardening, errand, lively, "sleep", "idle", restful "campfire", other
    };
    const std::vector<std::string> probe{"plantMoss", "dockHop", "walk", "sleep", "idle", "campfire", "snack"};
    const Case cases[] = {
        {false, 200, false, {3.2, 3.2, 1.4, 0.35, 0.5, 1, 1}},
        {false, 200, true, {1, 1, 0.6, 1.6, 1.6, 1.6, 1}},
        {false, 30, false, {4, 1, 1, 0.4, 0.5, 1, 1}},  // working even when not around
        {true, 30, false, {4, 1, 1, 0.4, 0.5, 1, 1}},
        {true, 200, false, {1, 1, 0.25, 2.5, 2.5, 2.5, 1}},
        {true, 100, false, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& k : cases) {
        World world(1);
        world.dayFollowsClaude = true;
        world.claudeAround = k.around;
        world.isNight = k.night;
        world.clock = 1000;
        world.lastClaudeWorkAt = 1000 - k.quietFor;
        std::vector<Brain::Choice> choices;
        for (const auto& n : probe)
            choices.push_back({n, 2, nullptr});
        const auto out = Brain::reweighted(choices, world);
        ASSERT_EQ(names(out), probe);
        for (std::size_t i = 0; i < probe.size(); ++i)
            EXPECT_DOUBLE_EQ(out[i].weight, 2 * k.factors[i]) << probe[i] << " around " << k.around << " quiet "
                                                              << k.quietFor << " night " << k.night;
    }
    World plain(1);
    const auto same = Brain::reweighted({{"plantMoss", 2, nullptr}}, plain);
    EXPECT_EQ(same[0].weight, 2);
}

TEST(BrainGeneral, EnergyScalesTheOwnOptions)
{
    Troupe t;
    Creature& c = t.at({500, 0}, -1);
    t.world.cursor = Vec2{600, 20};
    c.energy = 0;
    const auto tired = Brain::general(c, t.world);
    for (const char* gone : {"hop", "dance", "chase"})
        EXPECT_FALSE(offers(tired, gone)) << gone;
    EXPECT_DOUBLE_EQ(*weightOf(tired, "walk"), 1.3 * 0.4);
    EXPECT_DOUBLE_EQ(*weightOf(tired, "sleep"), 0.55 * 6);
    EXPECT_DOUBLE_EQ(*weightOf(tired, "special"), 0.3 * 0.3);
    c.energy = 1;
    const auto fresh = Brain::general(c, t.world);
    EXPECT_DOUBLE_EQ(*weightOf(fresh, "hop"), 0.3);
    EXPECT_FALSE(offers(fresh, "sleep"));
    EXPECT_EQ(names(fresh).front(), "idle");  // no feature offers anything yet
}

TEST(BrainGeneral, PointerDistanceBands)
{
    struct Case {
        double dx;
        bool chase, wave;
    };
    for (const Case& k : {Case{30, false, true}, Case{100, true, true}, Case{500, true, false},
                          Case{40, false, true}, Case{700, false, false}, Case{239.9, true, true}}) {
        Troupe t;
        Creature& c = t.at({100, 0}, -1);
        t.world.cursor = Vec2{100 + k.dx, 219};
        const auto list = Brain::general(c, t.world);
        EXPECT_EQ(offers(list, "chase"), k.chase) << k.dx;
        EXPECT_EQ(offers(list, "waveAtCursor"), k.wave) << k.dx;
    }
    Troupe far;
    Creature& c = far.at({100, 0}, -1);
    far.world.cursor = Vec2{200, 220};
    const auto list = Brain::general(c, far.world);
    EXPECT_FALSE(offers(list, "chase"));
    EXPECT_FALSE(offers(list, "waveAtCursor"));
}

TEST(BrainGeneral, ChaseStartsWithAnAlertAtThePointer)
{
    Troupe t;
    Creature& c = t.at({100, 0}, -1);
    t.world.cursor = Vec2{400, 50};
    auto list = Brain::general(c, t.world);
    auto chase = std::find_if(list.begin(), list.end(), [](const auto& k) { return k.name == "chase"; });
    ASSERT_NE(chase, list.end());
    chase->start();
    EXPECT_EQ(c.targetX, 400);
    EXPECT_EQ(c.facing, 1);
    EXPECT_EQ(c.activity, Activity::alert);
    EXPECT_DOUBLE_EQ(c.timer, 0.4);  // no "alert": "react" lasts 0.4 s
    ASSERT_EQ(t.world.events.size(), 1u);
    EXPECT_TRUE(t.world.events[0].as<WorldEvent::Alert>());
}

TEST(BrainGeneral, HeadroomDecidesHops)
{
    Troupe t({WindowInfo{1, {100, 500, 600, 250}, {}, {}, false}});
    Creature& low = t.at({300, 750}, 1);  // 50 below the top of the display
    EXPECT_FALSE(offers(Brain::general(low, t.world), "hop"));
    EXPECT_FALSE(offers(Brain::general(low, t.world), "bounceOnWindow"));
    Creature& high = t.at({300, 0}, -1);
    EXPECT_TRUE(offers(Brain::general(high, t.world), "hop"));

    World empty(1);
    Creature& nowhere = empty.spawn(TestSpecies::basic(), Vec2{0, 0});
    nowhere.enter(Activity::idle, 0);
    EXPECT_TRUE(offers(Brain::general(nowhere, empty), "hop"));

    Troupe window({WindowInfo{1, {100, 0, 600, 300}, {}, {}, false}});
    Creature& onTop = window.at({300, 300}, 1);
    EXPECT_TRUE(offers(Brain::general(onTop, window.world), "bounceOnWindow"));
}

TEST(BrainGeneral, CartDeckEndsTheListEarly)
{
    Troupe t;
    Creature& c = t.at({300, 0}, OwnerRange::cartDeck.owner(1));
    EXPECT_TRUE(Brain::general(c, t.world).empty());
}

TEST(BrainGeneral, CompanyNeedsAwakeNearbyFriends)
{
    Troupe t;
    Creature& c = t.at({300, 0}, -1);
    Creature& friendly = t.at({400, 0}, -1, Activity::sleep);
    c.energy = 0.8;
    auto list = Brain::general(c, t.world);
    for (const char* n : {"napTogether", "greet", "tag", "follow"})
        EXPECT_FALSE(offers(list, n)) << n;
    c.energy = 0.7;
    EXPECT_TRUE(offers(Brain::general(c, t.world), "napTogether"));

    friendly.enter(Activity::idle, 0);
    list = Brain::general(c, t.world);
    EXPECT_TRUE(offers(list, "greet"));
    EXPECT_TRUE(offers(list, "tag"));
    EXPECT_TRUE(offers(list, "follow"));
    EXPECT_TRUE(offers(list, "stack"));
    c.lastGreet[friendly.id] = t.world.clock - 10;
    EXPECT_FALSE(offers(Brain::general(c, t.world), "greet"));

    friendly.pos.x = 300 + 360;  // out of range
    EXPECT_FALSE(offers(Brain::general(c, t.world), "follow"));
}

TEST(BrainGeneral, NobodyStacksOnACreatureThatCarriesSomeone)
{
    Troupe t;
    Creature& c = t.at({300, 0}, -1);
    Creature& carrier = t.at({350, 0}, -1);
    EXPECT_TRUE(offers(Brain::general(c, t.world), "stack"));
    Creature& rider = t.at({350, carrier.species.headTop}, OwnerRange::creatureHead.owner(carrier.id));
    (void)rider;
    EXPECT_FALSE(offers(Brain::general(c, t.world), "stack"));
}

TEST(BrainGeneral, ChillWhileTheAgentRestsOffTheFloor)
{
    Troupe t({WindowInfo{1, {100, 0, 600, 300}, {}, {}, false}});
    t.world.dayFollowsClaude = true;
    t.world.clock = 500;
    t.world.lastClaudeWorkAt = 300;
    Creature& onWindow = t.at({300, 300}, 1);
    Creature& onFloor = t.at({800, 0}, -1);
    EXPECT_TRUE(offers(Brain::general(onWindow, t.world), "chill"));
    EXPECT_FALSE(offers(Brain::general(onFloor, t.world), "chill"));
}

TEST(BrainDecide, SteppingWorldKeepsCreaturesBusy)
{
    // With the brain in place, a troupe left alone keeps choosing activities.
    Troupe t({WindowInfo{1, {100, 0, 600, 300}, {}, {}, false}});
    for (int i = 0; i < 3; ++i)
        t.world.spawn(TestSpecies::basic());
    std::set<Activity> seen;
    for (int step = 0; step < 60 * 120; ++step) {
        t.world.step(1.0 / 60);
        for (const auto& c : t.world.creatures)
            seen.insert(c->activity);
    }
    EXPECT_TRUE(seen.count(Activity::walk));
    EXPECT_TRUE(seen.count(Activity::idle));
    EXPECT_TRUE(seen.count(Activity::crouch));
}
