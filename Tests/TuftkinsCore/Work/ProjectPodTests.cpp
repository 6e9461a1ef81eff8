// Where a project's pod hangs beside its window: which windows get one, on
// which side, and the tie and branch geometry.

#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

BonsaiPlacement podTree(std::optional<std::int64_t> windowID, double baseX, std::string project = "acorn")
{
    BonsaiPlacement p;
    p.project = std::move(project);
    p.base = {baseX, 500};
    p.windowID = windowID;
    p.slot = -1;
    return p;
}

std::shared_ptr<Creature> podWorker(World& world, std::int64_t id, std::int64_t windowID, std::optional<double> shelf)
{
    auto c = addIdleCreature(world, id, {0, 0});
    c->job = Job{};
    c->job->kind = Job::Kind::claude;
    c->job->windowID = windowID;
    c->job->shelfSide = shelf;
    return c;
}

}  // namespace

TEST(ProjectPods, AWindowWithoutRoomOrAnOpenCornerGetsNoPod)
{
    struct Case {
        const char* what;
        std::vector<WindowInfo> windows;
        bool screens = true;
        std::optional<std::int64_t> treeWindow = 5;
        bool fits = false;
        // Window tops this close to the screen's top are not walkable; the
        // rule for the pod is checked with a top surface laid by hand.
        bool layTop = false;
    };
    const Case cases[] = {
        {"fits", {window(5, {200, 100, 500, 400})}, true, 5, true},
        {"the tree has no window", {window(5, {200, 100, 500, 400})}, true, std::nullopt},
        {"the window is gone", {window(6, {200, 100, 500, 400})}},
        {"no screen", {window(5, {200, 100, 500, 400})}, false},
        {"top 24 below the screen top", {window(5, {200, 376, 500, 400})}, true, 5, false, true},
        {"top 25 below the screen top", {window(5, {200, 375, 500, 400})}, true, 5, true, true},
        {"71 beside both edges", {window(5, {71, 100, 858, 400})}},
        {"72 beside the left edge only", {window(5, {72, 100, 857, 400})}, true, 5, true},
        // Two windows in front cover both top corners of window 5.
        {"both corners hidden",
         {window(7, {180, 450, 60, 100}), window(8, {660, 450, 60, 100}), window(5, {200, 100, 500, 400})}},
        {"one corner hidden", {window(7, {180, 450, 60, 100}), window(5, {200, 100, 500, 400})}, true, 5, true},
    };
    for (const Case& c : cases) {
        World world(1);
        world.setEnvironment(c.screens ? std::vector<Rect>{screen0} : std::vector<Rect>{}, c.windows, {});
        if (c.layTop) {
            const Rect& w = c.windows.back().frame;
            world.builtSurfaces.push_back(Surface{5, Surface::Kind::windowTop, w.y + w.h, w.x, w.x + w.w});
        }
        const auto pod = world.podLayout(podTree(c.treeWindow, 600), 0);
        EXPECT_EQ(pod.has_value(), c.fits) << c.what;
    }
}

TEST(ProjectPods, ThePodHangsAwayFromTheTreeWithItsTieAndBranchAtTheCorner)
{
    struct Case {
        double treeX;
        std::int64_t k;
        double side;
        Vec2 tie;
        double minX, maxX;
    };
    // Window 200...700, top at 500, centre 450.
    const Case cases[] = {
        {600, 0, -1, {160, 501}, 144, 216},  // tree in the right half: pod at the left corner
        {300, 3, 1, {740, 501}, 684, 756},   // tree in the left half: pod at the right corner
        {450, 1, -1, {160, 501}, 144, 216},  // tree at the centre: left
    };
    for (const Case& c : cases) {
        World world(1);
        world.setEnvironment({screen0}, {window(5, {200, 100, 500, 400})}, {});
        const auto pod = world.podLayout(podTree(5, c.treeX), c.k);
        ASSERT_TRUE(pod) << c.treeX;
        EXPECT_EQ(pod->pod.project, "acorn");
        EXPECT_EQ(pod->pod.windowID, 5);
        EXPECT_EQ(pod->pod.side, c.side) << c.treeX;
        EXPECT_EQ(pod->pod.tie, c.tie) << c.treeX;
        const Surface branch{-440000 - c.k, Surface::Kind::shelf, 503, c.minX, c.maxX};
        EXPECT_EQ(pod->branch, branch) << c.treeX;
        EXPECT_EQ(pod->pod.branch, branch) << c.treeX;
    }
    // Past the branch owners' range a branch would take another kind of surface's number.
    World world(1);
    world.setEnvironment({screen0}, {window(5, {200, 100, 500, 400})}, {});
    EXPECT_TRUE(world.podLayout(podTree(5, 600), 9999));
    EXPECT_FALSE(world.podLayout(podTree(5, 600), 10000));
}

TEST(ProjectPods, TheWorkersShelfSideWinsAndThePodMovesBesideItOnlyWithoutRoom)
{
    {
        // Shelf on the right: the pod goes left although the tree stands left.
        World world(1);
        podWorker(world, 1, 5, 1.0);
        world.setEnvironment({screen0}, {window(5, {200, 100, 500, 400})}, {});
        const auto pod = world.podLayout(podTree(5, 300), 0);
        ASSERT_TRUE(pod);
        EXPECT_EQ(pod->pod.side, -1);
    }
    {
        // No room on the left: beside the shelf on the right.
        World world(1);
        podWorker(world, 1, 5, 1.0);
        world.setEnvironment({screen0}, {window(5, {40, 100, 500, 400})}, {});
        const auto pod = world.podLayout(podTree(5, 300), 0);
        ASSERT_TRUE(pod);
        EXPECT_EQ(pod->pod.side, 1);
    }
    {
        // A worker without a shelf leaves the choice to the tree.
        World world(1);
        podWorker(world, 1, 5, std::nullopt);
        world.setEnvironment({screen0}, {window(5, {200, 100, 500, 400})}, {});
        const auto pod = world.podLayout(podTree(5, 300), 0);
        ASSERT_TRUE(pod);
        EXPECT_EQ(pod->pod.side, 1);
    }
}

TEST(ProjectPods, ALiveTreeOnAWindowGetsItsPodAndAWalkableBranch)
{
    World world(1);
    world.bonsaiBook.trees = {Bonsai::planted("acorn", 0)};
    world.liveBonsai["acorn"] = LiveBonsai{5, std::nullopt};
    world.setEnvironment({screen0}, {window(5, {200, 100, 500, 400})}, {});
    ASSERT_EQ(world.bonsaiPlacements.size(), 1u);
    ASSERT_EQ(world.podPlacements.size(), 1u);
    const PodPlacement& pod = world.podPlacements[0];
    EXPECT_EQ(pod.project, "acorn");
    EXPECT_EQ(pod.windowID, 5);
    EXPECT_EQ(pod.branch.ownerID, -440000);
    EXPECT_TRUE(std::find(world.surfaces.begin(), world.surfaces.end(), pod.branch) != world.surfaces.end());

    // The window closes: the pod and its branch go.
    world.setEnvironment({screen0}, {}, {});
    EXPECT_TRUE(world.podPlacements.empty());
    EXPECT_TRUE(std::none_of(world.surfaces.begin(), world.surfaces.end(),
                             [](const Surface& s) { return s.ownerID == -440000; }));
}
