// The front app's controls: which elements of the focused window become
// walkways, the stacked-control rule, the walk's bounds, and the 2-s beat of
// scans handed back from the bus's worker.

#include "Sensing/AppControls.h"

#include "FakeAccessibilityBus.h"

#include <gtest/gtest.h>

namespace AppControlsTesting {

using AppControlsRules::firstOwnerID;

constexpr double primaryBottom = 1080;
const XRect windowFrame{100, 100, 800, 600};

AccessNode element(AccessRole role, XRect frame, std::vector<AccessNode> children = {})
{
    AccessNode n;
    n.role = role;
    n.frame = frame;
    n.children = std::move(children);
    return n;
}

AccessNode group(std::vector<AccessNode> children)
{
    AccessNode n;
    n.children = std::move(children);
    return n;
}

std::vector<Surface> scanWindow(std::vector<AccessNode> children)
{
    const AccessNode window = element(AccessRole::other, windowFrame, std::move(children));
    AccessValueTree tree(window);
    return AppControlsRules::scan(tree, AccessibleTree::root, windowFrame, primaryBottom);
}

// A chain of plain groups `depth` deep with `leaf` at its end (the window is
// depth 0, its child depth 1).
AccessNode nested(std::size_t depth, AccessNode leaf)
{
    AccessNode n = std::move(leaf);
    for (std::size_t d = 1; d < depth; ++d)
        n = group({std::move(n)});
    return n;
}

TEST(AppControlsRules, ControlsBecomeWalkwaysByRoleSizeAndPlace)
{
    struct Case {
        const char* what;
        AccessRole role;
        XRect frame;
        bool found;
    };
    const Case cases[] = {
        {"button 64 x 16, 30 below the top", AccessRole::button, {200, 130, 64, 16}, true},
        {"field of the same size", AccessRole::field, {200, 130, 64, 16}, false},
        {"field 110 wide", AccessRole::field, {200, 130, 110, 16}, true},
        {"field 61 high", AccessRole::field, {200, 130, 120, 61}, false},
        {"field 60 high", AccessRole::field, {200, 130, 120, 60}, true},
        {"field 15 high", AccessRole::field, {200, 130, 120, 15}, false},
        {"top exactly 24 below the window's top", AccessRole::button, {200, 124, 80, 20}, false},
        {"top 24.5 below", AccessRole::button, {200, 124.5, 80, 20}, true},
        {"top exactly 40 above the bottom", AccessRole::button, {200, 660, 80, 20}, false},
        {"top 40.5 above the bottom", AccessRole::button, {200, 659.5, 80, 20}, true},
        {"1 beyond the right edge", AccessRole::button, {837, 200, 64, 20}, true},
        {"1.5 beyond the right edge", AccessRole::button, {837.5, 200, 64, 20}, false},
        {"1 beyond the left edge", AccessRole::button, {99, 200, 64, 20}, true},
        {"a label", AccessRole::other, {200, 200, 200, 20}, false},
    };
    for (const Case& c : cases) {
        const auto found = scanWindow({element(c.role, c.frame)});
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << c.what;
    }
}

TEST(AppControlsRules, SurfaceLiesOnTheControlsTopEdgeInset)
{
    const auto found = scanWindow({element(AccessRole::button, {200, 130, 64, 16})});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (Surface{firstOwnerID, Surface::Kind::windowLedge, primaryBottom - 130, 204, 260}));
}

TEST(AppControlsRules, StackedControlsKeepTheUpperOne)
{
    // 20 apart and overlapping: the lower goes.
    auto found = scanWindow({element(AccessRole::button, {200, 220, 80, 20}),
                             element(AccessRole::button, {220, 200, 80, 20})});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ownerID, firstOwnerID + 1);
    // 30 apart: both stay.
    found = scanWindow({element(AccessRole::button, {200, 230, 80, 20}),
                        element(AccessRole::button, {220, 200, 80, 20})});
    EXPECT_EQ(found.size(), 2u);
    // Side by side at one height: both stay.
    found = scanWindow({element(AccessRole::button, {200, 200, 80, 20}),
                        element(AccessRole::button, {280, 200, 80, 20})});
    EXPECT_EQ(found.size(), 2u);
    // Only the inset edges count: touching frames 8 points apart inset do not overlap.
    found = scanWindow({element(AccessRole::button, {200, 220, 80, 20}),
                        element(AccessRole::button, {276, 200, 80, 20})});
    EXPECT_EQ(found.size(), 2u);
}

TEST(AppControlsRules, IdsCountControlsBeforeStackedOnesAreDropped)
{
    // The third control found sits above the first two: they go, it keeps
    // the id of the third.
    const auto found = scanWindow({element(AccessRole::button, {200, 220, 80, 20}),
                                   element(AccessRole::button, {300, 220, 80, 20}),
                                   element(AccessRole::button, {200, 200, 200, 20})});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ownerID, firstOwnerID + 2);
}

TEST(AppControlsRules, WebPagesAndDeepScrollAreasAreNotWalkedInto)
{
    const XRect button{200, 200, 80, 20};
    const XRect area{100, 150, 800, 400};
    EXPECT_TRUE(scanWindow({element(AccessRole::webArea, area, {element(AccessRole::button, button)})}).empty());
    EXPECT_EQ(scanWindow({nested(3, element(AccessRole::scrollArea, area, {element(AccessRole::button, button)}))})
                  .size(),
              1u);
    EXPECT_TRUE(
        scanWindow({nested(4, element(AccessRole::scrollArea, area, {element(AccessRole::button, button)}))})
            .empty());
    // A web area is never a candidate itself, nor a scroll area.
    EXPECT_TRUE(scanWindow({element(AccessRole::scrollArea, button)}).empty());
}

TEST(AppControlsRules, TheWalkStaysWithinItsBounds)
{
    const XRect button{200, 200, 80, 20};
    // Children are read down to depth 9: a control at depth 10 is found, one
    // at depth 11 is not.
    EXPECT_EQ(scanWindow({nested(10, element(AccessRole::button, button))}).size(), 1u);
    EXPECT_TRUE(scanWindow({nested(11, element(AccessRole::button, button))}).empty());

    // Only the first 60 children of an element are read.
    std::vector<AccessNode> many(60);
    many.push_back(element(AccessRole::button, button));
    EXPECT_TRUE(scanWindow(many).empty());
    many.erase(many.begin());
    EXPECT_EQ(scanWindow(many).size(), 1u);

    // At most 450 elements: the window, 60 groups, then their children in
    // turn; the 420th element is examined, the 481st is not.
    auto wide = [&](std::size_t groupWithButton) {
        std::vector<AccessNode> groups(60, group(std::vector<AccessNode>(60)));
        groups[groupWithButton].children.back() = element(AccessRole::button, button);
        return scanWindow(groups);
    };
    EXPECT_EQ(wide(5).size(), 1u);
    EXPECT_TRUE(wide(7).empty());

    // At most 24 candidates, side by side so none is dropped.
    std::vector<AccessNode> row;
    for (int i = 0; i < 30; ++i)
        row.push_back(element(AccessRole::button, {100 + 25.0 * i, 200, 64, 20}));
    const XRect wideWindow{100, 100, 2000, 600};
    const AccessNode window = element(AccessRole::other, wideWindow, row);
    AccessValueTree tree(window);
    EXPECT_EQ(AppControlsRules::scan(tree, AccessibleTree::root, wideWindow, primaryBottom).size(), 24u);
}

TEST(AppControlsRules, OnlyTheActiveWindowIsWalked)
{
    AccessNode app;
    AccessNode background = element(AccessRole::other, windowFrame, {element(AccessRole::button, {200, 200, 80, 20})});
    AccessNode front = element(AccessRole::other, {1000, 100, 600, 400},
                               {element(AccessRole::button, {1100, 300, 100, 30})});
    front.active = true;
    app.children = {background, front};
    AccessValueTree tree(app);
    const auto found = AppControlsRules::scanApplication(tree, primaryBottom);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].minX, 1104);

    app.children[1].active = false;
    AccessValueTree none(app);
    EXPECT_TRUE(AppControlsRules::scanApplication(none, primaryBottom).empty());
}

class AppControlsScans : public ::testing::Test {
protected:
    AppControlsScans()
    {
        AccessNode app;
        AccessNode window = element(AccessRole::other, windowFrame, {element(AccessRole::button, {200, 200, 80, 20})});
        window.active = true;
        app.children = {window};
        bus.applications[frontPID] = app;
    }

    std::unique_ptr<AccessibleAppControls> make()
    {
        return std::make_unique<AccessibleAppControls>(
            bus, AccessibleAppControls::Host{[this] { return enabled; }, [this] { return front; }, ownPID,
                                             [] { return primaryBottom; }});
    }

    static constexpr std::int64_t frontPID = 4242;
    static constexpr std::int64_t ownPID = 77;
    FakeAccessibilityBus bus;
    bool enabled = true;
    std::optional<std::int64_t> front = frontPID;
};

TEST_F(AppControlsScans, OneScanEveryTwoSecondsAndNeverTwoAtOnce)
{
    auto controls = make();
    EXPECT_TRUE(controls->surfaces(10).empty());
    ASSERT_EQ(bus.pending.size(), 1u);
    EXPECT_EQ(bus.pending[0].pid, frontPID);
    EXPECT_DOUBLE_EQ(bus.pending[0].messageTimeout, 0.25);
    EXPECT_TRUE(controls->surfaces(11.5).empty());
    // Past 2 s, but the first walk has not come back yet.
    EXPECT_TRUE(controls->surfaces(12.5).empty());
    EXPECT_EQ(bus.pending.size(), 1u);
    bus.finishOne();
    EXPECT_EQ(controls->surfaces(12.5).size(), 1u);
    EXPECT_EQ(bus.pending.size(), 1u);
    // While the next walk runs the last result stays.
    EXPECT_EQ(controls->surfaces(13).size(), 1u);
}

TEST_F(AppControlsScans, OffOrWithoutABusNothingIsWalked)
{
    auto controls = make();
    controls->surfaces(10);
    bus.finishOne();
    ASSERT_EQ(controls->surfaces(11).size(), 1u);
    enabled = false;
    EXPECT_TRUE(controls->surfaces(20).empty());
    EXPECT_TRUE(bus.pending.empty());
    enabled = true;
    bus.up = false;
    EXPECT_TRUE(controls->surfaces(30).empty());
    EXPECT_TRUE(bus.pending.empty());
}

TEST_F(AppControlsScans, ControlsGoWhileThisProgramOrNothingIsInFront)
{
    auto controls = make();
    controls->surfaces(10);
    bus.finishOne();
    ASSERT_EQ(controls->surfaces(11).size(), 1u);
    front = ownPID;
    EXPECT_TRUE(controls->surfaces(13).empty());
    EXPECT_TRUE(bus.pending.empty());
    front = frontPID;
    controls->surfaces(16);
    bus.finishOne();
    front.reset();
    EXPECT_TRUE(controls->surfaces(19).empty());
    // An application the bus does not know: nothing found.
    front = 5;
    controls->surfaces(22);
    bus.finishOne();
    EXPECT_TRUE(controls->surfaces(22.5).empty());
}

TEST_F(AppControlsScans, SwitchedBackOnOnlyANewLookCounts)
{
    auto controls = make();
    controls->surfaces(10);
    bus.finishOne();
    ASSERT_EQ(controls->surfaces(11).size(), 1u);
    // Off while the next walk is out, and its front window's buttons change.
    controls->surfaces(12.5);
    ASSERT_EQ(bus.pending.size(), 1u);
    enabled = false;
    controls->forget();
    enabled = true;
    EXPECT_TRUE(controls->surfaces(12.6).empty()) << "the controls of before the switch went";
    ASSERT_EQ(bus.pending.size(), 2u) << "on again, it looks at once";
    bus.finishOne();
    EXPECT_TRUE(controls->surfaces(12.7).empty()) << "the walk started before the switch is dropped";
    bus.finishOne();
    EXPECT_EQ(controls->surfaces(12.8).size(), 1u);
}

TEST_F(AppControlsScans, AResultAfterTheOwnerIsGoneIsDropped)
{
    auto controls = make();
    controls->surfaces(10);
    controls.reset();
    bus.finishOne();  // must not touch the destroyed object (the sanitizers watch)
    EXPECT_TRUE(bus.pending.empty());
}

}  // namespace AppControlsTesting
