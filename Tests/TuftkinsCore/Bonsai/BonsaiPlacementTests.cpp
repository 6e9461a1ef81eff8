#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A tree tall enough that a window with little room above it scales it down.
Bonsai placementTallTree(std::string project)
{
    Bonsai t = Bonsai::planted(std::move(project), 0);
    t.sessions = 12;
    t.branches = {BonsaiBranch{1, 2000, 0, 0}};
    return t;
}

double placementHeight(const Bonsai& t)
{
    const BonsaiLayout l = BonsaiGeometry::layout(t);
    return l.bounds.y + l.bounds.h;
}

// A coding worker with `blocks` blocks on window `windowID`.
std::shared_ptr<Creature> placementWorker(World& world, std::int64_t id, std::int64_t windowID, std::int64_t blocks,
                                          std::optional<double> shelfSide = std::nullopt)
{
    auto c = addIdleCreature(world, id, {0, 0});
    c->job = Job{};
    c->job->kind = Job::Kind::claude;
    c->job->windowID = windowID;
    c->job->blocks = blocks;
    c->job->shelfSide = shelfSide;
    return c;
}

}  // namespace

TEST(BonsaiPlacement, ScaleComesFromTheRoomAboveTheWindow)
{
    const Bonsai tree = placementTallTree("proj");
    const double h = placementHeight(tree);
    ASSERT_GT(h, 92);
    struct Case {
        double windowTop;  // below the screen's top
        std::optional<double> scale;
    };
    const Case cases[] = {{300, 1.0}, {100, std::max(92 / h, 0.5)}, {40, std::nullopt}};
    for (const auto& c : cases) {
        World world(1);
        world.bonsaiBook.trees = {tree};
        world.liveBonsai["proj"] = LiveBonsai{5, std::nullopt};
        world.setEnvironment({screen0}, {window(5, {50, 800 - c.windowTop - 600, 900, 600})}, {});
        if (!c.scale) {
            EXPECT_TRUE(world.bonsaiPlacements.empty()) << c.windowTop;
            continue;
        }
        ASSERT_EQ(world.bonsaiPlacements.size(), 1u) << c.windowTop;
        const BonsaiPlacement& p = world.bonsaiPlacements[0];
        EXPECT_DOUBLE_EQ(p.scale, *c.scale);
        EXPECT_EQ(p.windowID, 5);
        EXPECT_EQ(p.slot, -1);
        EXPECT_EQ(p.base.y, 800 - c.windowTop);
        // Centred window: the tree stands at the right end of the top.
        EXPECT_DOUBLE_EQ(p.base.x, 950 - p.scale * p.layout.potWidth * 0.5 - 18);
    }
}

TEST(BonsaiPlacement, TheTreeStandsOnTheWiderSpanNearTheCloserScreenEdge)
{
    World world(1);
    world.bonsaiBook.trees = {Bonsai::planted("proj", 0)};
    world.liveBonsai["proj"] = LiveBonsai{5, std::nullopt};
    // Window 5 sits near the left edge; window 6 in front covers its top from 200 to 300.
    world.setEnvironment({screen0}, {window(6, {200, 0, 100, 600}), window(5, {20, 0, 600, 500})}, {});
    ASSERT_EQ(world.bonsaiPlacements.size(), 1u);
    const BonsaiPlacement& p = world.bonsaiPlacements[0];
    // The wider piece is 300..620; the window is nearer the left edge, so the
    // tree stands at that piece's left end.
    EXPECT_DOUBLE_EQ(p.base.x, 300 + p.scale * p.layout.potWidth * 0.5 + 18);
    // The pads it carries ride with the window.
    for (const Surface& s : world.attachedSurfaces) {
        if (OwnerRange::bonsaiTree.contains(s.ownerID)) {
            EXPECT_EQ(world.attachedOwnerWindow.at(s.ownerID), 5);
        }
    }
}

TEST(BonsaiPlacement, EndingASessionRemovesTheTreeUnlessTheNurseryIsOn)
{
    World world(1);
    world.setEnvironment({screen0}, {}, {});
    world.bonsaiStart("proj", "s", std::nullopt, 200.0, std::nullopt, std::nullopt);
    ASSERT_EQ(world.bonsaiPlacements.size(), 1u);
    EXPECT_EQ(world.bonsaiPlacements[0].base, (Vec2{200, 0}));
    EXPECT_EQ(world.bonsaiPlacements[0].scale, 0.85);
    world.bonsaiEnd("proj");
    EXPECT_TRUE(world.bonsaiPlacements.empty());
    EXPECT_EQ(world.restingTrees().at(0).project, "proj");

    world.showNursery = true;
    for (int i = 0; i < 4; ++i)
        world.bonsaiBook.trees.push_back(Bonsai::planted("rest" + std::to_string(i), i));
    world.setNurserySide(-1);
    // An 800-point screen holds brackets at 170, 330 and 490 only.
    ASSERT_EQ(world.bonsaiPlacements.size(), 3u);
    std::vector<double> ys;
    for (const auto& p : world.bonsaiPlacements) {
        ys.push_back(p.base.y);
        EXPECT_EQ(p.base.x, 76);
        EXPECT_EQ(p.scale, std::min(150 / placementHeight(world.bonsaiBook[p.project].value()), 0.8));
    }
    EXPECT_EQ(ys, (std::vector<double>{170, 330, 490}));
    EXPECT_EQ(world.bonsaiPlacements[0].project, "rest3");  // most recently seen first
    EXPECT_EQ(world.nurseryBracket(2), (Surface{OwnerRange::nurseryBracket.owner(2), Surface::Kind::shelf, 490, 6, 146}));
    EXPECT_EQ(world.nurseryBracket(3), std::nullopt);
    world.setNurserySide(1);
    EXPECT_EQ(world.nurseryBracket(0)->minX, 854);
}

TEST(BonsaiPlacement, SmallPadsGiveNoSurface)
{
    World world(1);
    world.setEnvironment({screen0}, {}, {});
    Bonsai young = Bonsai::planted("young", 0);  // one crown pad of rx 15
    world.bonsaiBook.trees = {young, placementTallTree("tall")};
    world.liveBonsai["young"] = LiveBonsai{std::nullopt, 100.0};
    world.liveBonsai["tall"] = LiveBonsai{std::nullopt, 600.0};
    world.rebuildAttached();
    ASSERT_EQ(world.bonsaiPlacements.size(), 2u);
    std::vector<std::int64_t> owners;
    for (const Surface& s : world.attachedSurfaces)
        owners.push_back(s.ownerID);
    // 15 x 0.85 < 17: the young tree is not climbable; the tall one's pads are,
    // numbered after its place in the list.
    ASSERT_FALSE(owners.empty());
    for (const auto owner : owners) {
        ASSERT_TRUE(OwnerRange::bonsaiTree.contains(owner));
        EXPECT_GE(OwnerRange::bonsaiTree.index(owner), 16);
        EXPECT_LT(OwnerRange::bonsaiTree.index(owner), 32);
    }
    EXPECT_TRUE(world.attachedOwnerWindow.empty());  // floor trees ride with no window
}

TEST(BonsaiPlacement, LedgesByBlocksSideAndHeight)
{
    struct Case {
        std::int64_t blocks;
        Rect frame;
        std::optional<double> shelfSide;
        std::vector<double> ys;
        double side;
    };
    const Case cases[] = {
        {3, {100, 100, 400, 500}, std::nullopt, {}, 1},
        {4, {100, 100, 400, 500}, std::nullopt, {508}, 1},
        {9, {100, 100, 400, 500}, std::nullopt, {508, 440}, 1},
        {20, {100, 100, 400, 500}, std::nullopt, {508, 440, 372, 304}, 1},
        {20, {100, 100, 400, 250}, std::nullopt, {258, 190}, 1},   // W.y + 22 is not above W.y + 40
        {20, {100, 100, 400, 132}, std::nullopt, {}, 1},           // too short
        {4, {100, 100, 400, 500}, 1.0, {508}, -1},                  // shelf on the right: ledges on the left
        {4, {600, 100, 400, 500}, std::nullopt, {508}, -1},         // touching the right edge
        {4, {50, 100, 900, 500}, 1.0, {}, -1},                      // 50 points on the left are too few
    };
    for (const auto& c : cases) {
        World world(1);
        placementWorker(world, 1, 5, c.blocks, c.shelfSide);
        world.setEnvironment({screen0}, {window(5, c.frame)}, {});
        std::vector<double> ys;
        for (const TerminalLedge& l : world.terminalLedges) {
            ys.push_back(l.surface.y);
            EXPECT_EQ(l.side, c.side);
            EXPECT_EQ(l.worker, 1);
            EXPECT_EQ(world.attachedOwnerWindow.at(l.surface.ownerID), 5);
            const double right = c.frame.x + c.frame.w;
            EXPECT_EQ(l.surface.minX, c.side > 0 ? right - 4 : c.frame.x - 72);
            EXPECT_EQ(l.surface.maxX, c.side > 0 ? right + 72 : c.frame.x + 4);
        }
        EXPECT_EQ(ys, c.ys) << c.blocks << " blocks, height " << c.frame.h;
    }
}

// The terminal at (100, 100, 400, 500) has its ledges right of it, from x
// 496 to 572, at y 508 and 440. A window in front of the terminal over a
// ledge leaves that ledge out: on it a creature would stand in the air over
// the window in front. A window behind the terminal does not.
TEST(BonsaiPlacement, ALedgeUnderAWindowInFrontOfTheTerminalIsLeftOut)
{
    struct Case {
        const char* name;
        std::vector<WindowInfo> frontToBack;
        std::vector<double> ys;
    };
    const WindowInfo terminal = window(5, {100, 100, 400, 500});
    const Case cases[] = {
        {"nothing else", {terminal}, {508, 440}},
        {"a window maximised in front", {window(6, {0, 0, 1000, 780}), terminal}, {}},
        {"a window in front over the lower ledge", {window(6, {450, 380, 300, 80}), terminal}, {508}},
        {"a window in front beside the ledges", {window(6, {580, 300, 300, 300}), terminal}, {508, 440}},
        {"a maximised window behind the terminal", {terminal, window(6, {0, 0, 1000, 780})}, {508, 440}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world(1);
        placementWorker(world, 1, 5, 9);
        world.setEnvironment({screen0}, c.frontToBack, {});
        std::vector<double> ys;
        for (const TerminalLedge& l : world.terminalLedges)
            ys.push_back(l.surface.y);
        EXPECT_EQ(ys, c.ys);
        const bool offered = std::any_of(world.surfaces.begin(), world.surfaces.end(), [](const Surface& s) {
            return OwnerRange::terminalLedge.contains(s.ownerID) && s.y == 440;
        });
        EXPECT_EQ(offered, std::find(c.ys.begin(), c.ys.end(), 440) != c.ys.end()) << "a ledge to stand on";
    }
}

TEST(BonsaiPlacement, LedgeOwnersStayInTheirOwnRangeWhateverTheWorkerIds)
{
    // The ranges of attached surfaces meet neither one another nor the office's numbers.
    const OwnerRange::Range ranges[] = {OwnerRange::terminalLedge, OwnerRange::bonsaiTree, OwnerRange::nurseryBracket,
                                        OwnerRange::podBranch, OwnerRange::cartDeck};
    for (const auto& a : ranges) {
        for (const auto& b : ranges) {
            if (&a != &b) {
                EXPECT_FALSE(a.contains(b.first) || a.contains(b.owner(b.count - 1)) || b.contains(a.first))
                    << a.first << " meets " << b.first;
            }
        }
        for (const std::int64_t single : {OwnerRange::bonsaiPlacement, OwnerRange::officeRoof, OwnerRange::officeBoard})
            EXPECT_FALSE(a.contains(single)) << a.first;
    }

    World world(1);
    placementWorker(world, 625, 5, 20);
    placementWorker(world, 100000, 6, 20);  // a very high id
    auto leaving = placementWorker(world, 3, 5, 20);
    leaving->job->phase = Job::Phase::leaving;
    world.setEnvironment({screen0}, {window(5, {100, 100, 300, 500}), window(6, {500, 100, 300, 500})}, {});
    std::vector<std::int64_t> owners, workers;
    for (const TerminalLedge& l : world.terminalLedges) {
        owners.push_back(l.surface.ownerID);
        workers.push_back(l.worker);
        EXPECT_TRUE(OwnerRange::terminalLedge.contains(l.surface.ownerID));
    }
    EXPECT_EQ(workers, (std::vector<std::int64_t>{625, 625, 625, 625, 100000, 100000, 100000, 100000}));
    EXPECT_EQ(owners.front(), OwnerRange::terminalLedge.owner(0));
    EXPECT_EQ(owners.back(), OwnerRange::terminalLedge.owner(7));
}
