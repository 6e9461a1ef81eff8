#include "TestEvents.h"
#include "TestSpecies.h"
#include "TestWorld.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The basic species, with a wake-up animation of known length.
SpeciesInfo wakingSpecies()
{
    SpeciesInfo s = TestSpecies::basic();
    SpeciesInfo::Animations a = s.animations;
    a["wake"] = {{1, 2}, {0.25, 0.375}};
    return TestSpecies::make(std::move(a), std::vector<SpeciesInfo::Mask>(12, TestSpecies::rowsFilled(32, 32, 8, 32)));
}

// A world with one screen and creatures standing on its floor.
struct AskDesk {
    World world{5};
    AskDesk() { world.setEnvironment({screen0}, {}, {std::nullopt}); }
    Creature& standing(Vec2 at = {500, 0}, std::int64_t owner = -1, Activity activity = Activity::idle)
    {
        Creature& c = world.spawn(wakingSpecies(), at);
        c.groundOwner = owner;
        c.enter(activity, 100);
        return c;
    }
    std::vector<double> cooldowns() const
    {
        std::vector<double> out;
        for (double World::*field : World::askCooldowns())
            out.push_back(world.*field);
        return out;
    }
    // Distinct, nonzero waits, so a value put back in the wrong place shows.
    void setCooldowns()
    {
        double t = 1000;
        for (double World::*field : World::askCooldowns())
            world.*field = t += 7;
    }
};

// A stand-in for the brain's repertoire: the named options, weight 1 each,
// whose start notes its name in `started`.
struct FakeCatalogue {
    std::vector<std::string> names;
    std::shared_ptr<std::vector<std::string>> started = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<int> gathered = std::make_shared<int>(0);

    AskCatalogue operator()() const
    {
        return [names = names, started = started, gathered = gathered](Creature&, World&) {
            ++*gathered;
            std::vector<Brain::Choice> out;
            for (const std::string& n : names)
                out.push_back({n, 1, [started, n] { started->push_back(n); }});
            return out;
        };
    }
};

Job hobbyJob()
{
    Job job;
    job.kind = Job::Kind::hobby;
    return job;
}

}  // namespace

TEST(Idea, RawValuesRoundTripAndParsingIsExact)
{
    for (Idea idea : allIdeas)
        EXPECT_EQ(parseIdea(rawValue(idea)), idea) << rawValue(idea);
    EXPECT_EQ(rawValue(Idea::visitFriend), "visitFriend");
    EXPECT_EQ(parseIdea("garden"), Idea::garden);
    EXPECT_EQ(parseIdea("Garden"), std::nullopt);
    EXPECT_EQ(parseIdea("garden "), std::nullopt);
    EXPECT_EQ(parseIdea(""), std::nullopt);
    EXPECT_EQ(title(Idea::snack), "Give a berry");
}

TEST(Idea, OnlyTheSelfActingIdeasStandForNoOption)
{
    for (Idea idea : allIdeas) {
        const bool acts = idea == Idea::visitFriend || idea == Idea::snack || idea == Idea::wakeUp;
        EXPECT_EQ(choices(idea).empty(), acts) << rawValue(idea);
    }
}

TEST(AskCooldowns, AreTheEighteenFeatureWaitsInOrder)
{
    World world(1);
    const std::vector<double World::*> expected{
        &World::nextStairAt,    &World::nextRailAt,   &World::nextNotchTripAt,  &World::nextMossTaskAt,
        &World::nextDockPlayAt, &World::nextKiteAt,   &World::nextExpeditionAt, &World::nextCornerTripAt,
        &World::nextForageAt,   &World::nextSupperAt, &World::nextBasketAt,     &World::nextBarrelAt,
        &World::nextPatchAt,    &World::nextLanternAt, &World::nextSweepAt,     &World::nextSummitAt,
        &World::nextChestAt,    &World::nextFireflyAt};
    const auto& fields = World::askCooldowns();
    ASSERT_EQ(fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(fields[i] == expected[i]) << i;
}

TEST(AskChoices, GathersWithEveryWaitLiftedAndPutsItAllBack)
{
    struct Case {
        bool inBallGame;
        SocialMode socialSeen;
    };
    // The social mode is set aside only when no ball game owns it.
    for (const Case& k : {Case{false, SocialMode::none}, Case{true, SocialMode::chaser}}) {
        AskDesk desk;
        World& world = desk.world;
        Creature& c = desk.standing();
        desk.setCooldowns();
        world.suppersTonight = 2;
        c.mossTask = MossTask{MossTask::Kind::Forage{40}, true, 3, 9};
        c.groveTask = GroveVisit{GroveVisit::Home{1}};
        c.social = SocialMode::chaser;
        if (k.inBallGame)
            c.play = PlayState{};

        std::vector<double> seenCooldowns;
        std::int64_t seenSuppers = -1;
        bool seenErrand = true;
        SocialMode seenSocial = SocialMode::greet;
        const AskCatalogue catalogue = [&](Creature& who, World& w) {
            for (double World::*field : World::askCooldowns())
                seenCooldowns.push_back(w.*field);
            seenSuppers = w.suppersTonight;
            seenErrand = who.mossTask.has_value() || who.groveTask.has_value();
            seenSocial = who.social;
            return std::vector<Brain::Choice>{{"walk", 1, [] {}}};
        };

        const std::vector<double> before = desk.cooldowns();
        const auto list = world.askChoices(c, catalogue);

        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(seenCooldowns, std::vector<double>(18, 0));
        EXPECT_EQ(seenSuppers, 0);
        EXPECT_FALSE(seenErrand);
        EXPECT_EQ(seenSocial, k.socialSeen);

        EXPECT_EQ(desk.cooldowns(), before);
        EXPECT_EQ(world.suppersTonight, 2);
        EXPECT_EQ(c.mossTask, (MossTask{MossTask::Kind::Forage{40}, true, 3, 9}));
        EXPECT_EQ(c.groveTask, GroveVisit{GroveVisit::Home{1}});
        EXPECT_EQ(c.social, SocialMode::chaser);
    }
}

TEST(Ideas, ListsEveryIdeaWithAnOfferedOptionInMenuOrder)
{
    struct Case {
        std::vector<std::string> offered;
        bool door;
        std::vector<Idea> expected;
    };
    const std::vector<Case> cases{
        // Listed in menu order whatever the order of the options.
        {{"dance", "tag", "walk", "stairs", "fetchWater"},
         false,
         {Idea::rainwater, Idea::stairs, Idea::play, Idea::dance, Idea::snack}},
        // One option can stand for two ideas.
        {{"joinDance"}, false, {Idea::play, Idea::dance, Idea::snack}},
        {{"summit", "waterSprout", "chaseFirefly"}, false, {Idea::garden, Idea::critters, Idea::treasure, Idea::snack}},
        // Options no idea stands for list only the berry.
        {{"idle", "walk", "hop", "special"}, false, {Idea::snack}},
        {{}, false, {Idea::snack}},
        // With a doorway, the visit comes right before the berry.
        {{"kite"}, true, {Idea::kite, Idea::visitFriend, Idea::snack}},
        {{}, true, {Idea::visitFriend, Idea::snack}},
    };
    for (const Case& k : cases) {
        AskDesk desk;
        if (k.door)
            desk.world.setDoor(1);
        Creature& c = desk.standing();
        EXPECT_EQ(desk.world.ideas(c, FakeCatalogue{k.offered}()), k.expected) << ::testing::PrintToString(k.offered);
    }
}

TEST(Ideas, DependOnWhatTheCreatureIsDoing)
{
    enum class Setup { asleep, yawning, atHome, airborne, onAHead, codingJob, hobbyJob, onAVine };
    struct Case {
        Setup setup;
        bool calm;
        std::vector<Idea> expected;
    };
    const std::vector<Case> cases{
        {Setup::asleep, false, {Idea::wakeUp}},
        {Setup::asleep, true, {}},
        {Setup::yawning, false, {Idea::wakeUp}},
        // Inside a home only waking up is offered, asleep or not.
        {Setup::atHome, false, {Idea::wakeUp}},
        {Setup::atHome, true, {}},
        {Setup::airborne, false, {}},
        {Setup::onAHead, false, {}},
        {Setup::codingJob, false, {}},
        {Setup::hobbyJob, false, {Idea::dance, Idea::snack}},
        {Setup::onAVine, false, {}},
    };
    for (const Case& k : cases) {
        AskDesk desk;
        desk.world.calm = k.calm;
        Creature& carrier = desk.standing({500, 0});
        Creature& c = desk.standing({520, 0});
        switch (k.setup) {
        case Setup::asleep: c.enter(Activity::sleep, 50); break;
        case Setup::yawning: c.enter(Activity::yawn, 1); break;
        case Setup::atHome: c.homeUntil = 300; break;
        case Setup::airborne: c.enter(Activity::airborne, 0); break;
        case Setup::onAHead: c.groundOwner = OwnerRange::creatureHead.owner(carrier.id); break;
        case Setup::codingJob: c.job = Job{}; break;
        case Setup::hobbyJob: c.job = hobbyJob(); break;
        case Setup::onAVine: c.climb = VineClimb{}; break;
        }
        FakeCatalogue offered{{"dance"}};
        EXPECT_EQ(desk.world.ideas(c, offered()), k.expected) << static_cast<int>(k.setup) << " calm " << k.calm;
        // Nothing is gathered for a creature that cannot be asked.
        EXPECT_EQ(*offered.gathered, k.setup == Setup::hobbyJob ? 1 : 0);
    }
}

TEST(Ask, StartsTheOptionWithWaitsLiftedAndKeepsOnlyTheWaitItSet)
{
    struct Case {
        double stairWaitSetByStart;  // 0: the start leaves the waits alone
    };
    for (const Case& k : {Case{0}, Case{777}}) {
        AskDesk desk;
        World& world = desk.world;
        Creature& c = desk.standing();
        desk.setCooldowns();
        const std::vector<double> before = desk.cooldowns();

        std::vector<double> seenAtStart;
        const AskCatalogue catalogue = [&](Creature&, World& w) {
            return std::vector<Brain::Choice>{{"walk", 1, [] { FAIL() << "walk is not asked for"; }},
                                              {"stairs", 1, [&] {
                                                   for (double World::*field : World::askCooldowns())
                                                       seenAtStart.push_back(w.*field);
                                                   if (k.stairWaitSetByStart != 0)
                                                       w.nextStairAt = k.stairWaitSetByStart;
                                               }}};
        };

        ASSERT_TRUE(world.ask(c, Idea::stairs, catalogue));
        EXPECT_EQ(seenAtStart, std::vector<double>(18, 0));
        std::vector<double> expected = before;
        if (k.stairWaitSetByStart != 0)
            expected[0] = k.stairWaitSetByStart;
        EXPECT_EQ(desk.cooldowns(), expected);
        // The creature shows that it heard.
        ASSERT_FALSE(world.events.empty());
        EXPECT_EQ(world.events.back(), WorldEvent(WorldEvent::Alert{c.id}));
    }
}

TEST(Ask, DrawsOnceAmongTheNamedOptionsByTheirOwnWeights)
{
    // Weights [goHome 1, notchNap 3] once the walk is filtered out; a draw
    // that took the walk's weight or the agent-following reweighting (goHome
    // x0.4 while the agent works) would pick differently for some seeds.
    bool sawEach[2] = {false, false};
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        AskDesk desk;
        World& world = desk.world;
        world.rng = SplitMix64(seed);
        world.dayFollowsClaude = true;
        world.lastClaudeWorkAt = world.clock;
        Creature& c = desk.standing();
        std::string started;
        const AskCatalogue catalogue = [&](Creature&, World&) {
            return std::vector<Brain::Choice>{{"walk", 5, [&] { started += "walk"; }},
                                              {"goHome", 1, [&] { started += "goHome"; }},
                                              {"notchNap", 3, [&] { started += "notchNap"; }}};
        };
        SplitMix64 expectedRng = world.rng;
        const bool first = expectedRng.range(0, 4) <= 1;

        ASSERT_TRUE(world.ask(c, Idea::nap, catalogue));
        EXPECT_EQ(started, first ? "goHome" : "notchNap") << seed;
        EXPECT_EQ(world.rng, expectedRng) << seed;
        sawEach[first ? 0 : 1] = true;
    }
    EXPECT_TRUE(sawEach[0] && sawEach[1]);
}

TEST(Ask, FreesTheCreatureBeforeTheStart)
{
    AskDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing();
    c.job = hobbyJob();
    c.friendID = 4;
    c.social = SocialMode::follow;
    c.animSpeed = 2;
    c.peekX = 30;
    c.mossTask = MossTask{MossTask::Kind::Sweep{}};
    c.groveTask = GroveVisit{GroveVisit::Basket{}};
    c.carrying = "acorn";
    c.targetX = 12;
    bool startSawAFreeCreature = false;
    const AskCatalogue catalogue = [&](Creature& who, World&) {
        return std::vector<Brain::Choice>{{"dance", 1, [&] {
                                               startSawAFreeCreature = !who.job && !who.friendID && !who.targetX &&
                                                                       !who.mossTask && !who.carrying;
                                           }}};
    };

    ASSERT_TRUE(world.ask(c, Idea::dance, catalogue));
    EXPECT_TRUE(startSawAFreeCreature);
    EXPECT_FALSE(c.job);
    EXPECT_FALSE(c.friendID);
    EXPECT_EQ(c.social, SocialMode::none);
    EXPECT_EQ(c.animSpeed, 1);
    EXPECT_FALSE(c.peekX);
    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.groveTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_FALSE(c.targetX);
}

TEST(Ask, RefusalsChangeNothing)
{
    enum class Setup { nothingOnOffer, onAHead, codingJob, airborne };
    for (Setup setup : {Setup::nothingOnOffer, Setup::onAHead, Setup::codingJob, Setup::airborne}) {
        AskDesk desk;
        World& world = desk.world;
        Creature& carrier = desk.standing({500, 0});
        Creature& c = desk.standing({520, 0});
        desk.setCooldowns();
        const std::vector<double> before = desk.cooldowns();
        c.friendID = carrier.id;
        c.mossTask = MossTask{MossTask::Kind::Sweep{}};
        if (setup == Setup::onAHead)
            c.groundOwner = OwnerRange::creatureHead.owner(carrier.id);
        if (setup == Setup::codingJob)
            c.job = Job{};
        if (setup == Setup::airborne)
            c.enter(Activity::airborne, 0);
        const Activity activity = c.activity;
        const SplitMix64 rng = world.rng;
        FakeCatalogue offered{setup == Setup::nothingOnOffer ? std::vector<std::string>{"walk", "idle"}
                                                             : std::vector<std::string>{"stairs"}};

        EXPECT_FALSE(world.ask(c, Idea::stairs, offered())) << static_cast<int>(setup);
        EXPECT_TRUE(offered.started->empty());
        EXPECT_EQ(desk.cooldowns(), before);
        EXPECT_EQ(c.friendID, carrier.id);
        EXPECT_TRUE(c.mossTask);
        EXPECT_EQ(c.activity, activity);
        EXPECT_TRUE(world.events.empty());
        EXPECT_EQ(world.rng, rng);  // the fake catalogue draws nothing, and no pick was made
    }
}

TEST(Ask, SnackFeedsTheCreatureAndStartsItsGift)
{
    AskDesk desk;
    World& world = desk.world;
    world.clock = 42;
    Creature& carrier = desk.standing({500, 0});
    // Standing on a head: not free to be asked, but a berry is still taken.
    Creature& c = desk.standing({500, 60}, OwnerRange::creatureHead.owner(carrier.id), Activity::walk);
    c.energy = 0.9;
    c.bond = 0.99;
    c.friendID = carrier.id;
    c.social = SocialMode::follow;
    c.animSpeed = 1.5;
    c.peekX = 100;
    c.workPose = "sleep";

    ASSERT_TRUE(world.ask(c, Idea::snack));
    EXPECT_EQ(c.energy, 1);
    EXPECT_EQ(c.bond, 1);
    EXPECT_EQ(c.carrying, "berries");
    EXPECT_EQ(c.activity, Activity::work);
    EXPECT_EQ(c.timer, 2.2);
    EXPECT_EQ(c.workPose, "crouch");
    EXPECT_FALSE(c.friendID);
    EXPECT_EQ(c.social, SocialMode::none);
    EXPECT_EQ(c.animSpeed, 1);
    EXPECT_FALSE(c.peekX);
    EXPECT_EQ(c.mossTask, (MossTask{MossTask::Kind::Gift{-1, MossSprout::Kind::berries}, false, 0, 42}));
    ASSERT_EQ(world.homeEvents.size(), 1u);
    EXPECT_EQ(world.homeEvents[0], HomeEvent(HomeEvent::Supper{{500, 60}, c.id}));
    EXPECT_TRUE(world.events.empty());

    // Small amounts add up without clamping.
    Creature& hungry = desk.standing({200, 0});
    hungry.energy = 0.5;
    hungry.bond = 0.25;
    ASSERT_TRUE(world.ask(hungry, Idea::snack));
    EXPECT_DOUBLE_EQ(hungry.energy, 0.75);
    EXPECT_DOUBLE_EQ(hungry.bond, 0.27);
}

TEST(Ask, NoSnackInTheAir)
{
    AskDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing();
    c.enter(Activity::airborne, 0);
    c.energy = 0.4;

    EXPECT_FALSE(world.ask(c, Idea::snack));
    EXPECT_EQ(c.energy, 0.4);
    EXPECT_EQ(c.activity, Activity::airborne);
    EXPECT_FALSE(c.carrying);
    EXPECT_FALSE(c.mossTask);
    EXPECT_TRUE(world.homeEvents.empty());
}

TEST(Ask, WakeUp)
{
    enum class Setup { asleep, yawning, awakeAtHome, asleepAtHome, awake };
    struct Case {
        Setup setup;
        bool taken;
    };
    for (const Case& k : {Case{Setup::asleep, true}, Case{Setup::yawning, true}, Case{Setup::awakeAtHome, true},
                          Case{Setup::asleepAtHome, true}, Case{Setup::awake, false}}) {
        AskDesk desk;
        World& world = desk.world;
        world.clock = 50;
        Creature& c = desk.standing();
        const bool atHome = k.setup == Setup::awakeAtHome || k.setup == Setup::asleepAtHome;
        if (k.setup == Setup::asleep || k.setup == Setup::asleepAtHome)
            c.enter(Activity::sleep, 80);
        if (k.setup == Setup::yawning)
            c.enter(Activity::yawn, 1);
        if (atHome)
            c.homeUntil = 400;
        const Activity activity = c.activity;

        EXPECT_EQ(world.ask(c, Idea::wakeUp), k.taken) << static_cast<int>(k.setup);
        if (atHome) {
            // The stay ends now and the creature waves as it comes out.
            EXPECT_EQ(c.homeUntil, 50);
            EXPECT_TRUE(c.wavesOnWaking);
            EXPECT_EQ(c.activity, activity);
            EXPECT_TRUE(world.events.empty());
        } else if (k.taken) {
            EXPECT_EQ(c.activity, Activity::wake);
            EXPECT_EQ(c.timer, 0.625);
            EXPECT_EQ(c.animTime, 0);
            EXPECT_EQ(eventsOf<WorldEvent::WokeUp>(world), std::vector{WorldEvent::WokeUp{c.id}});
        } else {
            EXPECT_EQ(c.activity, Activity::idle);
            EXPECT_EQ(c.timer, 100);
            EXPECT_FALSE(c.wavesOnWaking);
            EXPECT_TRUE(world.events.empty());
        }
    }
}

TEST(Ask, VisitFriendSendsTheAskedCreatureThroughTheDoor)
{
    AskDesk desk;
    World& world = desk.world;
    Creature& nearEdge = desk.standing({960, 0});
    Creature& asked = desk.standing({300, 0});

    EXPECT_FALSE(world.ask(asked, Idea::visitFriend));  // no doorway yet
    EXPECT_FALSE(asked.doorForced);
    EXPECT_FALSE(nearEdge.doorForced);

    world.setDoor(1);
    ASSERT_TRUE(world.ask(asked, Idea::visitFriend));
    // The asked creature goes, not the one the doorway would pick by itself.
    EXPECT_TRUE(asked.doorForced);
    EXPECT_FALSE(nearEdge.doorForced);
    EXPECT_EQ(asked.activity, Activity::walk);
    EXPECT_EQ(asked.facing, 1);
}

// ---- With the brain's own repertoire ----

TEST(AskWithTheBrain, ListsWhatTheBrainOffersALoneCreatureAndItsCompany)
{
    {
        AskDesk desk;
        Creature& c = desk.standing();
        // With its wait lifted the summit climb is on offer, so an adventure is too.
        EXPECT_EQ(desk.world.ideas(c), (std::vector{Idea::kite, Idea::treasure, Idea::dance, Idea::snack}));
        // Out of energy it cannot dance ("dance" weighs 0.1 x energy), fly a kite nor set out.
        c.energy = 0;
        EXPECT_EQ(desk.world.ideas(c), std::vector{Idea::snack});
    }
    {
        AskDesk desk;
        desk.world.setDoor(-1);
        Creature& c = desk.standing({500, 0});
        desk.standing({600, 0});  // an awake friend close by
        EXPECT_EQ(desk.world.ideas(c), (std::vector{Idea::play, Idea::kite, Idea::treasure, Idea::dance,
                                                    Idea::visitFriend, Idea::snack}));
    }
}

TEST(AskWithTheBrain, TakesUpAnOfferedIdeaAndRefusesOneNotOnOffer)
{
    AskDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({500, 0});
    Creature& other = desk.standing({600, 0});
    desk.setCooldowns();
    const std::vector<double> before = desk.cooldowns();

    // Nothing offers a staircase here.
    EXPECT_FALSE(world.ask(c, Idea::stairs));
    EXPECT_TRUE(world.events.empty());

    ASSERT_TRUE(world.ask(c, Idea::play));
    EXPECT_EQ(desk.cooldowns(), before);
    EXPECT_EQ(world.events.back(), WorldEvent(WorldEvent::Alert{c.id}));
    (void)other;
}
