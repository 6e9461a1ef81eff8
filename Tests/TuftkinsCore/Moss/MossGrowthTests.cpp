#include "Moss/MossDesk.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void stepFor(World& world, double seconds)
{
    for (double t = 0; t < seconds - 1e-9; t += 0.05)
        world.step(0.05);
}

const MossVine* vineNamed(const World& world, std::string_view key)
{
    auto it = std::find_if(world.mossVines.begin(), world.mossVines.end(),
                           [&](const MossVine& v) { return v.key == key; });
    return it == world.mossVines.end() ? nullptr : &*it;
}

std::vector<std::string> vineKeys(const World& world)
{
    std::vector<std::string> keys;
    for (const MossVine& v : world.mossVines)
        keys.push_back(v.key);
    return keys;
}

}  // namespace

// ---- Minutes and care over time ----

TEST(MossBookkeeping, ThirstyMossRecedesSlowlyButNeverBelowFifteen)
{
    struct Case {
        double minutes;
        double after;
    };
    // One minute of steps with the moss thirsty: 60 / 400 = 0.15 minutes.
    const Case cases[] = {{100, 99.85}, {15.05, 15}, {12, 12}};
    for (const Case& k : cases) {
        World world(3);
        world.mossCare = 0.34;
        world.mossMinutes = k.minutes;
        stepFor(world, 60);
        EXPECT_NEAR(world.mossMinutes, k.after, 1e-9) << k.minutes;
        EXPECT_NEAR(world.mossCare, 0.34 - 60.0 / 2400, 1e-9);
    }
}

TEST(MossBookkeeping, CareDecaysToExactlyZeroAndGrowthFollowsTheDay)
{
    World world(3);
    world.mossCare = 0.001;
    stepFor(world, 10);
    EXPECT_EQ(world.mossCare, 0);

    // The troupe's own day grows the moss three times as fast as a day the
    // coding agent is around but idle.
    World own(3);
    own.dayFollowsClaude = true;
    own.claudeAround = false;
    own.mossMinutes = 100;
    World idle(3);
    idle.dayFollowsClaude = true;
    idle.mossMinutes = 100;
    own.step(0.05);
    idle.step(0.05);
    const double care = 1 - 0.05 / 2400;
    EXPECT_NEAR(own.mossMinutes - 100, 0.05 / 40 * (0.4 + care), 1e-12);
    EXPECT_NEAR(idle.mossMinutes - 100, 0.05 / 120 * (0.4 + care), 1e-12);

    World full(3);
    full.mossMinutes = 299.9999;
    full.step(0.05);
    EXPECT_EQ(full.mossMinutes, 300);
}

TEST(MossOvergrowth, WindowStrandsGrowWithCareAndTheSecondaryStrandsDoNot)
{
    MossDesk desk(60, {MossDesk::plain(1, {200, 0, 400, 400})});
    World& world = desk.world;
    ASSERT_TRUE(vineNamed(world, "w1l2"));
    world.strandGrowth["w1l"] = 10;
    world.strandGrowth["w1l2"] = 10;
    world.mossCare = 0.5;
    world.lastVineBuild = world.clock;  // no rebuild in between
    world.updateOvergrowth(0.5);
    EXPECT_DOUBLE_EQ(world.strandGrowth["w1l"], 10 + (0.18 + 0.3 * 0.5) * 0.5);
    EXPECT_EQ(world.strandGrowth["w1l2"], 10);

    world.mossCare = 0.34;  // thirsty: nothing grows
    world.updateOvergrowth(0.5);
    EXPECT_DOUBLE_EQ(world.strandGrowth["w1l"], 10 + (0.18 + 0.3 * 0.5) * 0.5);
}

TEST(MossOvergrowth, FreshlyTendedPatchesGrowTwoAndAHalfTimesFasterUpToFull)
{
    MossDesk desk(50, {MossDesk::plain(1, {200, 0, 400, 400})});
    World& world = desk.world;
    world.clock = 500;
    world.lastVineBuild = world.clock;
    world.mossPatches = {{1, 1, 40, 0.2, 500 - 119}, {2, 1, 200, 0.2, 500 - 120}, {3, 1, 300, 0.9999, 500}};
    world.updateOvergrowth(0.1);
    const double plain = 0.1 * 0.003 * 1.5;
    EXPECT_DOUBLE_EQ(world.mossPatches[0].size, 0.2 + 2.5 * plain);
    EXPECT_DOUBLE_EQ(world.mossPatches[1].size, 0.2 + plain);
    EXPECT_EQ(world.mossPatches[2].size, 1);
}

// ---- Vines from window geometry ----

TEST(MossVines, ScreenEdgeVinesClimbFromFortyMinutes)
{
    struct Case {
        double minutes;
        std::optional<double> length;
    };
    const Case cases[] = {{39.9, std::nullopt}, {40, 0}, {60, 80}, {300, 0.9 * 900}};
    for (const Case& k : cases) {
        MossDesk desk(k.minutes);
        const MossVine* left = vineNamed(desk.world, "e0l");
        const MossVine* right = vineNamed(desk.world, "e0r");
        if (!k.length) {
            EXPECT_FALSE(left) << k.minutes;
            continue;
        }
        ASSERT_TRUE(left && right) << k.minutes;
        EXPECT_EQ(left->x, 8);
        EXPECT_EQ(right->x, 1432);
        EXPECT_EQ(left->bottom, 0);
        EXPECT_DOUBLE_EQ(left->length(), *k.length) << k.minutes;
        EXPECT_EQ(left->anchor, MossVine::Anchor(MossVine::Anchor::ScreenEdge{0, -1}));
        EXPECT_EQ(right->anchor, MossVine::Anchor(MossVine::Anchor::ScreenEdge{0, 1}));
    }
    MossDesk off(60);
    off.world.edgeVines = false;
    off.world.rebuildVines();
    EXPECT_FALSE(vineNamed(off.world, "e0l"));
}

TEST(MossVines, WindowStrandsHangFromBothCornersWithAShorterSecondStrand)
{
    MossDesk desk(30, {MossDesk::plain(4, {200, 100, 400, 300})});
    World& world = desk.world;
    EXPECT_EQ(vineKeys(world), (std::vector<std::string>{"w4l", "w4l2", "w4r", "w4r2"}));
    // A new strand starts from the moss already grown: (30 - 12) x 0.9.
    EXPECT_DOUBLE_EQ(world.strandGrowth["w4l"], 16.2);
    const MossVine& main = *vineNamed(world, "w4l");
    const MossVine& second = *vineNamed(world, "w4l2");
    EXPECT_EQ(main.x, 198);  // 2 points outside the window
    EXPECT_EQ(second.x, 207);  // 7 points inside
    EXPECT_EQ(main.top, 400);
    EXPECT_DOUBLE_EQ(main.length(), 50.2);
    EXPECT_DOUBLE_EQ(second.length(), 0.55 * 50.2);
    EXPECT_EQ(vineNamed(world, "w4r")->x, 602);
    EXPECT_EQ(vineNamed(world, "w4r2")->x, 593);

    struct Case {
        double growth;
        double length;
        bool second;
    };
    const Case cases[] = {{14, 48, true}, {13, 47, false}, {1000, 0.85 * 300, true}};
    for (const Case& k : cases) {
        world.strandGrowth["w4l"] = k.growth;
        world.rebuildVines();
        EXPECT_DOUBLE_EQ(vineNamed(world, "w4l")->length(), k.length) << k.growth;
        EXPECT_EQ(vineNamed(world, "w4l2") != nullptr, k.second) << k.growth;
    }

    MossDesk early(11.9, {MossDesk::plain(4, {200, 100, 400, 300})});
    EXPECT_TRUE(early.world.mossVines.empty());
}

TEST(MossVines, ACoveredCornerHasNoStrandsAndAnUnwalkableOneStaysShort)
{
    // Window 2 in front covers window 1's left corner.
    MossDesk desk(100, {MossDesk::plain(2, {100, 300, 200, 300}), MossDesk::plain(1, {250, 0, 500, 500})});
    World& world = desk.world;
    EXPECT_FALSE(vineNamed(world, "w1l"));
    ASSERT_TRUE(vineNamed(world, "w1r"));

    // A window whose top lies under the top of the screen has no walkable
    // top: its strands never pass 110 points.
    MossDesk high(300, {MossDesk::plain(5, {300, 100, 500, 790})});
    ASSERT_TRUE(vineNamed(high.world, "w5l"));
    EXPECT_EQ(vineNamed(high.world, "w5l")->length(), 110);
    high.world.strandGrowth["w5l"] = 50;
    high.world.rebuildVines();
    EXPECT_EQ(vineNamed(high.world, "w5l")->length(), 84);
}

// Stacked terminals: a back window's strands hang behind the window in front
// of it, cut where that window begins, never over its title bar and text; a
// window behind or beside them changes nothing.
TEST(MossVines, AStrandIsCutWhereAWindowInFrontOfItsOwnBegins)
{
    const WindowInfo back = MossDesk::plain(1, {200, 100, 400, 300});  // top at 400, strands at x 198 and 207
    struct Case {
        const char* name;
        std::vector<WindowInfo> frontToBack;
        double mainBottom, secondBottom;  // of the left strands
    };
    const double hung = 400 - 0.85 * 300;  // grown to its longest
    const std::vector<Case> cases{
        {"in front, its top at 340", {MossDesk::plain(2, {150, 0, 300, 340}), back}, 340, 340},
        {"in front, starting between the strands", {MossDesk::plain(2, {203, 0, 300, 340}), back}, hung, 340},
        {"in front, lower than the second strand reaches", {MossDesk::plain(2, {150, 0, 300, 200}), back}, 200,
         400 - 0.55 * 0.85 * 300},
        {"behind", {back, MossDesk::plain(2, {150, 0, 300, 340})}, hung, 400 - 0.55 * 0.85 * 300},
        {"beside", {MossDesk::plain(2, {700, 0, 300, 340}), back}, hung, 400 - 0.55 * 0.85 * 300},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MossDesk desk(100);
        desk.world.strandGrowth["w1l"] = 1000;
        desk.world.strandGrowth["w1r"] = 1000;
        desk.setWindows(k.frontToBack);
        const MossVine* main = vineNamed(desk.world, "w1l");
        const MossVine* second = vineNamed(desk.world, "w1l2");
        ASSERT_TRUE(main && second);
        EXPECT_DOUBLE_EQ(main->bottom, k.mainBottom);
        EXPECT_DOUBLE_EQ(second->bottom, k.secondBottom);
        EXPECT_EQ(main->top, 400);
        EXPECT_DOUBLE_EQ(vineNamed(desk.world, "w1r")->bottom, hung) << "the right side hangs free";
    }

    // A window in front over a strand's top hides it whole, though the
    // window's own corner shows.
    MossDesk desk(100);
    desk.world.strandGrowth["w1l"] = 1000;
    desk.setWindows({MossDesk::plain(2, {150, 0, 49, 420}), back});
    EXPECT_FALSE(vineNamed(desk.world, "w1l"));
    ASSERT_TRUE(vineNamed(desk.world, "w1l2"));
    EXPECT_DOUBLE_EQ(vineNamed(desk.world, "w1l2")->bottom, 400 - 0.55 * 0.85 * 300);
}

TEST(MossVines, StrandGrowthIsKeptWhileItsWindowLastsAndForgottenWhenItCloses)
{
    enum class Change { closed, cornerCovered, mossReceded };
    struct Case {
        const char* name;
        Change change;
        bool kept;
    };
    const Case cases[] = {
        {"the window closed", Change::closed, false},
        {"its corner covered", Change::cornerCovered, true},  // grows on once uncovered
        {"the moss receded", Change::mossReceded, true},
    };
    const WindowInfo one = MossDesk::plain(1, {250, 0, 500, 500});
    for (const Case& k : cases) {
        MossDesk desk(100, {one});
        World& world = desk.world;
        world.strandGrowth["w1l"] = 77;
        world.strandGrowth["w1r"] = 66;
        switch (k.change) {
        case Change::closed:
            desk.setWindows({});
            break;
        case Change::cornerCovered:
            desk.setWindows({MossDesk::plain(2, {100, 300, 200, 300}), MossDesk::plain(3, {700, 300, 200, 300}), one});
            ASSERT_FALSE(vineNamed(world, "w1l")) << k.name;
            ASSERT_FALSE(vineNamed(world, "w1r")) << k.name;
            break;
        case Change::mossReceded:
            world.mossMinutes = 11;
            world.rebuildVines();
            ASSERT_TRUE(world.mossVines.empty()) << k.name;
            break;
        }
        std::map<std::string, double> windowOne;
        for (const auto& [key, growth] : world.strandGrowth)
            if (key.starts_with("w1"))
                windowOne[key] = growth;
        const std::map<std::string, double> expected =
            k.kept ? std::map<std::string, double>{{"w1l", 77}, {"w1r", 66}} : std::map<std::string, double>{};
        EXPECT_EQ(windowOne, expected) << k.name;
    }

    // Windows that come and go leave no growth behind them.
    MossDesk desk(100);
    for (std::int64_t id = 10; id < 60; ++id)
        desk.setWindows({MossDesk::plain(id, {250, 0, 500, 500}), MossDesk::plain(id + 1000, {900, 0, 300, 300})});
    EXPECT_EQ(desk.world.strandGrowth.size(), 4u);
    EXPECT_TRUE(desk.world.strandGrowth.contains("w59l"));
    EXPECT_TRUE(desk.world.strandGrowth.contains("w1059r"));
}

// ---- Moss bridges ----

TEST(MossBridges, SpanGapsFromTwentyFourToTwoHundredPoints)
{
    struct Case {
        double gap;
        bool bridge;
    };
    for (const Case& k : {Case{23, false}, Case{24, true}, Case{200, true}, Case{201, false}}) {
        MossDesk desk(60, {MossDesk::plain(1, {100, 0, 300, 400}), MossDesk::plain(2, {400 + k.gap, 0, 300, 410})});
        World& world = desk.world;
        ASSERT_EQ(world.mossBridges.size(), k.bridge ? 1u : 0u) << k.gap;
        if (!k.bridge)
            continue;
        const MossBridge& b = world.mossBridges[0];
        EXPECT_EQ(b, (MossBridge{"1-2", 394, 406 + k.gap, 400, 1, 2}));
        const Surface walk{OwnerRange::mossBridge.owner(0), Surface::Kind::plant, 400, 394, 406 + k.gap};
        EXPECT_EQ(world.mossPadSurfaces, std::vector<Surface>{walk});
        EXPECT_NE(std::find(world.surfaces.begin(), world.surfaces.end(), walk), world.surfaces.end());
    }
    MossDesk young(59.9, {MossDesk::plain(1, {100, 0, 300, 400}), MossDesk::plain(2, {450, 0, 300, 400})});
    EXPECT_TRUE(young.world.mossBridges.empty());
}

TEST(MossBridges, AWindowBetweenBlocksAndEachWindowStartsOneAtMostThreeInAll)
{
    // A window top between the two, 40 points higher, bridges to neither but
    // blocks the bridge across.
    const WindowInfo left = MossDesk::plain(1, {100, 0, 220, 400});
    const WindowInfo right = MossDesk::plain(2, {480, 0, 300, 400});
    MossDesk open(60, {left, right});
    ASSERT_EQ(open.world.mossBridges.size(), 1u);
    EXPECT_EQ(open.world.mossBridges[0].key, "1-2");
    MossDesk between(60, {MossDesk::plain(3, {360, 0, 80, 440}), left, right});
    EXPECT_TRUE(between.world.mossBridges.empty());

    std::vector<WindowInfo> row;
    for (std::int64_t i = 0; i < 5; ++i)
        row.push_back(MossDesk::plain(10 + i, {20 + 280.0 * static_cast<double>(i), 0, 240, 400}));
    MossDesk many(60, row);
    ASSERT_EQ(many.world.mossBridges.size(), 3u);
    EXPECT_EQ(many.world.mossBridges[0].key, "10-11");
    EXPECT_EQ(many.world.mossBridges[2].key, "12-13");
    EXPECT_EQ(many.world.mossPadSurfaces.size(), 3u);
    EXPECT_EQ(many.world.mossPadSurfaces[2].ownerID, -468002);
}

// ---- Pads and patches across rebuilds ----

TEST(MossPads, APadIsLostWhenItsVineShrinksToItsHeightPlusTen)
{
    struct Case {
        double minutes;  // edge vine length (m - 40) x 4
        bool kept;
    };
    for (const Case& k : {Case{55, false}, Case{55.0025, true}}) {
        MossDesk desk(100);
        World& world = desk.world;
        world.mossPads = {{1, "e0l", 50}};
        world.rebuildVines();
        EXPECT_EQ(world.mossPadSurfaces.front(),
                  (Surface{OwnerRange::mossPad.owner(1), Surface::Kind::plant, 50, 0, 58}));
        world.drainMossEvents();

        world.mossMinutes = k.minutes;
        world.rebuildVines();
        EXPECT_EQ(world.mossPads.size(), k.kept ? 1u : 0u) << k.minutes;
        const auto events = world.drainMossEvents();
        if (k.kept) {
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(world.mossPadSurfaces.size(), 1u);
        } else {
            EXPECT_EQ(events, (std::vector<MossEvent>{MossEvent::PadLost{{8, 50}}}));
            EXPECT_TRUE(world.mossPadSurfaces.empty());
        }
    }
}

TEST(MossPads, RightEdgePadsReachIntoTheScreenAndPadsOfLostVinesGoQuietly)
{
    MossDesk desk(100);
    World& world = desk.world;
    world.mossPads = {{3, "e0r", 110}, {4, "e7l", 40}};
    world.rebuildVines();
    EXPECT_EQ(world.mossPads.size(), 1u);
    EXPECT_TRUE(world.drainMossEvents().empty());
    EXPECT_EQ(world.mossPadSurfaces,
              std::vector<Surface>{(Surface{-462003, Surface::Kind::plant, 110, 1432 - 50, 1432 + 8})});
}

TEST(MossPatches, GoWithTheirBedAtTheNextRebuild)
{
    MossDesk desk(60, {MossDesk::plain(1, {200, 0, 400, 400}), MossDesk::plain(2, {700, 0, 400, 400})});
    World& world = desk.world;
    world.mossPatches = {{1, 1, 40, 0.3, 0}, {2, 2, 40, 0.3, 0}, {3, -1, 500, 0.3, 0}, {4, -2, 10, 0.3, 0}};
    desk.setWindows({MossDesk::plain(2, {700, 0, 400, 400})});
    ASSERT_EQ(world.mossPatches.size(), 2u);
    EXPECT_EQ(world.mossPatches[0].id, 2);
    EXPECT_EQ(world.mossPatches[1].id, 3);
}
