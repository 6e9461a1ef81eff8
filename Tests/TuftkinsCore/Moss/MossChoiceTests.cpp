#include "Moss/MossDesk.h"

#include <gtest/gtest.h>

namespace {

// Window 1's top runs from x 300 to 800 at y 500; window 2 stands on the
// floor with its top at 400, from x 900 to 1200.
struct ChoiceDesk : MossDesk {
    explicit ChoiceDesk(double minutes = 100)
        : MossDesk(minutes, {plain(1, {300, 100, 500, 400}), plain(2, {900, 0, 300, 400})})
    {
        world.clock = 1000;
    }
    // The offers as they are once the wait an earlier start set is over.
    std::vector<Offer> now(Creature& c)
    {
        world.nextMossTaskAt = 0;
        return mossOffers(c);
    }
    std::optional<double> weight(Creature& c, std::string_view name)
    {
        const auto list = now(c);
        const Offer* o = find(list, name);
        return o ? std::optional<double>(o->weight) : std::nullopt;
    }
    // Starts the named offer and returns the errand it gave.
    std::optional<MossTask> start(Creature& c, std::string_view name)
    {
        const auto list = now(c);
        const Offer* o = find(list, name);
        if (!o)
            return std::nullopt;
        o->start();
        return c.mossTask;
    }
};

}  // namespace

TEST(MossChoices, NothingIsOfferedInTheFirstMinuteUnlessAsked)
{
    ChoiceDesk desk;
    World& world = desk.world;
    world.clock = 10;
    world.nextMossTaskAt = 60;
    Creature& c = desk.standing({500, 500}, 1);
    EXPECT_TRUE(desk.mossOffers(c).empty());
    EXPECT_TRUE(world.startMossActivity("plant"));
    EXPECT_TRUE(c.mossTask);
}

TEST(MossChoices, WateringWeighsMoreTheThirstierTheMoss)
{
    struct Case {
        double minutes;
        double care;
        bool rainwater;
        std::optional<double> weight;
    };
    const Case cases[] = {
        {100, 0.3, false, 0.7 * 9 + 0.4},
        {100, 0.5, false, 0.5 * 4 + 0.4},
        {5, 1, true, 0.4 + 12},
        {5, 1, false, std::nullopt},
        {5, 0.59, false, 0.41 * 4 + 0.4},
    };
    for (const Case& k : cases) {
        ChoiceDesk desk(k.minutes);
        desk.world.mossCare = k.care;
        Creature& c = desk.standing({500, 500}, 1);
        c.hasRainwater = k.rainwater;
        const auto w = desk.weight(c, "waterMoss");
        ASSERT_EQ(w.has_value(), k.weight.has_value()) << k.minutes << " " << k.care;
        if (w) {
            EXPECT_DOUBLE_EQ(*w, *k.weight);
        }
    }

    // The spot is 20 to 90 points ahead, drawn, and kept 16 inside the top.
    ChoiceDesk desk;
    Creature& c = desk.standing({780, 500}, 1);
    const auto task = desk.start(c, "waterMoss");
    ASSERT_TRUE(task);
    ASSERT_TRUE(c.mossTask);
    EXPECT_EQ(task->kind, MossTask::Kind(MossTask::Kind::Water{1, 484}));
    EXPECT_EQ(c.targetX, 784);
}

TEST(MossChoices, TrimmingAndMowingFollowTheMinutes)
{
    struct Case {
        double minutes;
        std::optional<double> trim;
        std::optional<double> mow;
    };
    const Case cases[] = {
        {29, std::nullopt, std::nullopt}, {30, std::nullopt, 0.5},      {150, std::nullopt, 0.5},
        {151, std::nullopt, 1.1},         {170, std::nullopt, 1.1},      {170.12, 0.351, 1.1},
        {290, 1.35, 1.1},
    };
    for (const Case& k : cases) {
        ChoiceDesk desk(k.minutes);
        Creature& c = desk.standing({320, 500}, 1);
        const auto trim = desk.weight(c, "trimMoss");
        const auto mow = desk.weight(c, "mowMoss");
        ASSERT_EQ(trim.has_value(), k.trim.has_value()) << k.minutes;
        ASSERT_EQ(mow.has_value(), k.mow.has_value()) << k.minutes;
        if (trim) {
            EXPECT_NEAR(*trim, *k.trim, 1e-9) << k.minutes;
        }
        if (mow) {
            EXPECT_EQ(*mow, *k.mow) << k.minutes;
        }
    }
    ChoiceDesk desk(200);
    Creature& c = desk.standing({320, 500}, 1);
    ASSERT_TRUE(desk.start(c, "mowMoss"));
    EXPECT_EQ(c.mossTask->kind, MossTask::Kind(MossTask::Kind::Mow{1, 486}));
    EXPECT_EQ(c.targetX, 320);  // the mowing starts where it stands
    Creature& t = desk.standing({320, 500}, 1);
    ASSERT_TRUE(desk.start(t, "trimMoss"));
    EXPECT_EQ(t.mossTask->kind, MossTask::Kind(MossTask::Kind::Trim{1, 26}));
}

TEST(MossChoices, PruningWeighsTheStrandsOverlength)
{
    struct Case {
        double growth;  // strand length = min(growth + 34, 340)
        std::optional<double> weight;
    };
    for (const Case& k : {Case{1000, 3.3}, Case{166, std::nullopt}, Case{206, (0.6 - 0.5) * 6 + 1.2}}) {
        ChoiceDesk desk;
        desk.world.strandGrowth["w1l"] = k.growth;
        desk.world.rebuildVines();
        Creature& c = desk.standing({500, 500}, 1);
        const auto list = desk.mossOffers(c);
        const auto* prune = MossDesk::find(list, "pruneMoss");
        ASSERT_EQ(prune != nullptr, k.weight.has_value()) << k.growth;
        if (prune) {
            EXPECT_NEAR(prune->weight, *k.weight, 1e-9);
        }
    }

    // Nobody else prunes a strand that is being pruned; the slide is offered
    // near its stance.
    ChoiceDesk desk;
    desk.world.strandGrowth["w1l"] = 1000;
    desk.world.strandGrowth["w1r"] = 1000;
    desk.world.rebuildVines();
    Creature& busy = desk.standing({400, 500}, 1);
    busy.mossTask = MossTask{MossTask::Kind::Prune{"w1l"}, false, 0, 1000};
    Creature& c = desk.standing({500, 500}, 1);
    std::vector<std::string> names;
    const auto offers = desk.now(c);
    for (const auto& o : offers)
        if (o.name == "pruneMoss" || o.name == "slideDown")
            names.push_back(o.name);
    EXPECT_EQ(names, (std::vector<std::string>{"pruneMoss", "slideDown"}));  // of the right strand only
    MossDesk::find(offers, "pruneMoss")->start();
    EXPECT_EQ(c.mossTask->kind, MossTask::Kind(MossTask::Kind::Prune{"w1r"}));
    EXPECT_EQ(c.targetX, 788);
}

TEST(MossChoices, PlantingNeedsRoomForAnotherPatch)
{
    struct Case {
        std::int64_t patches;
        bool floor;
        bool offered;
    };
    for (const Case& k : {Case{3, false, true}, Case{4, false, false}, Case{5, true, true}, Case{6, true, false}}) {
        ChoiceDesk desk;
        World& world = desk.world;
        for (std::int64_t i = 0; i < k.patches; ++i)
            world.mossPatches.push_back(
                MossPatch{i + 1, k.floor ? -1 : 1, k.floor ? 1300 + 20.0 * double(i) : 440 + 20.0 * double(i), 1, 1000});
        Creature& c = k.floor ? desk.standing({100, 0}, -1) : desk.standing({320, 500}, 1);
        const auto w = desk.weight(c, "plantMoss");
        EXPECT_EQ(w.has_value(), k.offered) << k.patches << (k.floor ? " on the floor" : " on a window");
        if (w) {
            EXPECT_EQ(*w, k.floor ? 0.6 : 0.45);
        }
    }

    // On a window top the nearest spot 90 points clear of every patch.
    ChoiceDesk desk;
    desk.world.mossPatches = {{1, 1, 50, 1, 1000}};  // at x 350
    Creature& c = desk.standing({320, 500}, 1);
    ASSERT_TRUE(desk.start(c, "plantMoss"));
    EXPECT_EQ(c.mossTask->kind, MossTask::Kind(MossTask::Kind::Plant{1, 160}));  // 340, 370, ... 460
    // On the floor, spots 40, 70, ... from each span's start, 60 past its end.
    Creature& f = desk.standing({700, 0}, -1);
    ASSERT_TRUE(desk.start(f, "plantMoss"));
    EXPECT_EQ(f.mossTask->kind, MossTask::Kind(MossTask::Kind::Plant{-1, 520}));
}

TEST(MossChoices, ANearbyUntendedPatchComesFirstAndAskingToPlantTendsIt)
{
    ChoiceDesk desk;
    World& world = desk.world;
    world.mossPatches = {{4, 1, 100, 0.5, 0}, {5, 1, 400, 0.5, 990}};  // the second was tended 10 s ago
    Creature& c = desk.standing({700, 500}, 1);
    const auto list = desk.mossOffers(c);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].name, "tendMoss");
    EXPECT_EQ(list[0].weight, 0.8);

    EXPECT_TRUE(world.startMossActivity("plant"));
    ASSERT_TRUE(c.mossTask);
    EXPECT_EQ(c.mossTask->kind, MossTask::Kind(MossTask::Kind::Tend{4}));
    EXPECT_EQ(c.targetX, 400);
    EXPECT_EQ(c.carrying, "can");

    EXPECT_FALSE(world.startMossActivity("waterMoss"));
}

TEST(MossChoices, VinesOfferClimbingAndEdgeVinesAPadToWeave)
{
    ChoiceDesk desk;
    World& world = desk.world;
    world.strandGrowth["w2l"] = 1000;  // 340 long: its bottom 60 above the floor
    world.rebuildVines();
    Creature& c = desk.standing({870, 0}, -1);
    const auto list = desk.now(c);
    const auto* climb = MossDesk::find(list, "climbVine");
    ASSERT_TRUE(climb);
    EXPECT_EQ(climb->weight, 0.9);
    climb->start();
    EXPECT_EQ(c.mossTask->kind, MossTask::Kind(MossTask::Kind::Climb{"w2l", 400}));
    EXPECT_EQ(c.targetX, 884);

    // The left screen edge's vine is 240 points long at 100 minutes.
    Creature& e = desk.standing({40, 0}, -1);
    auto offers = desk.now(e);
    ASSERT_TRUE(MossDesk::find(offers, "buildPad"));
    EXPECT_EQ(MossDesk::find(offers, "buildPad")->weight, 0.7);
    EXPECT_EQ(MossDesk::find(offers, "climbVine")->weight, 0.5);
    MossDesk::find(offers, "buildPad")->start();
    EXPECT_EQ(e.mossTask->kind, MossTask::Kind(MossTask::Kind::BuildPad{"e0l", 110}));
    EXPECT_EQ(e.targetX, 22);

    // While one weaves, the next is offered only the climb; with a pad at 110
    // the next would not fit, and the climb goes up to the pad.
    Creature& f = desk.standing({60, 0}, -1);
    offers = desk.now(f);
    EXPECT_FALSE(MossDesk::find(offers, "buildPad"));
    MossDesk::find(offers, "climbVine")->start();
    EXPECT_EQ(f.mossTask->kind, MossTask::Kind(MossTask::Kind::Climb{"e0l", 160}));
    world.mossPads = {{1, "e0l", 110}};
    e.mossTask.reset();
    Creature& g = desk.standing({60, 0}, -1);
    offers = desk.now(g);
    EXPECT_FALSE(MossDesk::find(offers, "buildPad"));
    MossDesk::find(offers, "climbVine")->start();
    EXPECT_EQ(g.mossTask->kind, MossTask::Kind(MossTask::Kind::Climb{"e0l", 110}));
}

TEST(MossChoices, FarPlantingPrefersAWidgetAndWaitsWhenNobodySetsOut)
{
    MossDesk desk(100, {MossDesk::plain(1, {300, 100, 500, 400}), WindowInfo{3, {900, 300, 200, 200}, {}, {}, true}});
    World& world = desk.world;
    world.clock = 1000;
    Creature& c = desk.standing({500, 500}, 1);
    const auto offers = desk.mossOffers(c);
    ASSERT_TRUE(MossDesk::find(offers, "widgetMoss"));
    EXPECT_FALSE(MossDesk::find(offers, "plantFar"));
    // Thrown into the air before it could set out: the far planting waits.
    c.activity = Activity::airborne;
    MossDesk::find(offers, "widgetMoss")->start();
    EXPECT_EQ(world.nextMossTaskAt, 1020);
    EXPECT_FALSE(c.expedition);
    // Standing, it sets out for the widget's top.
    c.activity = Activity::idle;
    MossDesk::find(offers, "widgetMoss")->start();
    ASSERT_TRUE(c.expedition);
    EXPECT_EQ(c.expedition->goal, ExpeditionGoal(ExpeditionGoal::Plant{3}));

    world.mossPatches = {{1, 3, 40, 0.5, 1000}};  // the widget has its moss
    EXPECT_FALSE(MossDesk::find(desk.mossOffers(c), "widgetMoss"));
}

TEST(MossChoices, ALeapOntoATreeAimsAtItsMiddle)
{
    ChoiceDesk desk;
    World& world = desk.world;
    world.attachedSurfaces = {{-495001, Surface::Kind::plant, 700, 480, 540}};
    world.setSurfacesDirty();
    Creature& c = desk.standing({500, 500}, 1);
    const auto offers = desk.mossOffers(c);
    ASSERT_TRUE(MossDesk::find(offers, "tendTree"));
    const double waitBefore = world.nextMossTaskAt;
    MossDesk::find(offers, "tendTree")->start();
    EXPECT_EQ(c.mossTask, (MossTask{MossTask::Kind::TendTree{-495001}, false, 0, 1000}));
    EXPECT_EQ(c.carrying, "can");
    EXPECT_EQ(c.activity, Activity::crouch);
    EXPECT_EQ(c.timer, 0.16);
    const double vy = std::sqrt(2 * 2200 * 230.0);
    const double t = (std::sqrt(vy * vy - 2 * 2200 * 200.0) + vy) / 2200;
    EXPECT_NEAR(c.pendingLaunch.x, 10 / t, 1e-9);
    EXPECT_NEAR(c.pendingLaunch.y, vy, 1e-9);
    EXPECT_EQ(world.nextMossTaskAt, waitBefore);

    world.attachedSurfaces = {{-495001, Surface::Kind::plant, 900, 480, 540}};  // beyond its jump
    world.setSurfacesDirty();
    c.mossTask.reset();
    EXPECT_FALSE(MossDesk::find(desk.mossOffers(c), "tendTree"));
}

TEST(MossChoices, AnActivityAskedForByItsChoiceNameStartsAsItsShortNameDoes)
{
    // On window 1's top a patch can be planted; on the floor by window 2 its
    // strand can be climbed (a window strand takes no pad).
    struct Case {
        std::string_view name;
        bool onWindow;
        bool starts;
    };
    const Case cases[] = {
        {"plant", true, true},      {"plantMoss", true, true}, {"climb", false, true}, {"climbVine", false, true},
        {"pad", false, false},      {"buildPad", false, false}, {"tendMoss", true, false},
    };
    for (const Case& k : cases) {
        ChoiceDesk desk;
        desk.world.strandGrowth["w2l"] = 1000;
        desk.world.rebuildVines();
        Creature& c = k.onWindow ? desk.standing({500, 500}, 1) : desk.standing({870, 0}, -1);
        EXPECT_EQ(desk.world.startMossActivity(k.name), k.starts) << k.name;
        EXPECT_EQ(c.mossTask.has_value(), k.starts) << k.name;
    }
}
