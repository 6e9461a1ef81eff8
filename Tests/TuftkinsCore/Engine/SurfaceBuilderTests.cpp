#include "Engine/Surfaces.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Kind = Surface::Kind;
const std::vector<Rect> oneScreen{{0, 0, 1000, 800}};
const std::vector<std::optional<MenuBar>> noBars{std::nullopt};

std::vector<Surface> ofKind(const std::vector<Surface>& all, Kind kind)
{
    std::vector<Surface> out;
    for (const Surface& s : all)
        if (s.kind == kind)
            out.push_back(s);
    return out;
}

}  // namespace

TEST(SurfaceBuilder, NoScreensGiveNothing)
{
    EXPECT_TRUE(SurfaceBuilder::build({}, {window(1, {0, 0, 300, 300}, {50})}, {}, 40).empty());
}

TEST(SurfaceBuilder, FloorsComeFirstWithScreenOwners)
{
    const std::vector<Rect> screens{{0, 0, 1000, 800}, {1000, 100, 500, 400}};
    const auto all = SurfaceBuilder::build(screens, {window(5, {100, 100, 300, 300})}, {}, 40);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], (Surface{-1, Kind::floor, 0, 0, 1000}));
    EXPECT_EQ(all[1], (Surface{-2, Kind::floor, 100, 1000, 1500}));
    EXPECT_EQ(all[2], (Surface{5, Kind::windowTop, 400, 100, 400}));
}

TEST(SurfaceBuilder, TopMustLieOnAScreen)
{
    // Top 1 pt above the screen's bottom: no screen. Top 1 pt above its top: still on it; 1.5 pt: not.
    struct Case {
        double top;
        bool onScreen;
    };
    for (const Case c : {Case{1, false}, Case{1.5, true}, Case{801, true}, Case{801.5, false}}) {
        const auto w = window(3, {100, c.top - 200, 300, 200}, {10}, {{20, 0, 200}});
        const auto top = SurfaceBuilder::visibleTop(0, {w}, oneScreen);
        EXPECT_EQ(top.has_value(), c.onScreen) << c.top;
        if (!c.onScreen) {
            const auto all = SurfaceBuilder::build(oneScreen, {w}, noBars, 40);
            EXPECT_EQ(all.size(), 1u) << "only the floor when the top is on no screen, at " << c.top;
        }
    }
}

TEST(SurfaceBuilder, HiddenTopStillHasUncoveredLedges)
{
    const auto back = window(1, {100, 100, 400, 500}, {300});  // top 600, ledge at 300
    const auto front = window(2, {50, 550, 500, 100});          // covers the whole top line, ends at 550
    const auto all = SurfaceBuilder::build(oneScreen, {front, back}, noBars, 40);
    const auto tops = ofKind(all, Kind::windowTop);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0].ownerID, 2);
    EXPECT_EQ(ofKind(all, Kind::windowLedge), (std::vector<Surface>{{1, Kind::windowLedge, 300, 108, 492}}));
}

TEST(SurfaceBuilder, TopPieceThreshold)
{
    // A front window leaves a visible piece of the back window's top.
    for (const auto& [width, kept] : {std::pair{23.9, false}, std::pair{24.0, true}}) {
        const auto back = window(1, {100, 100, 200, 300});
        const auto front = window(2, {100 + width, 300, 500, 200});
        const auto tops = SurfaceBuilder::topEdges(oneScreen, {front, back});
        const bool backHasTop = std::any_of(tops.begin(), tops.end(), [](const Surface& s) { return s.ownerID == 1; });
        EXPECT_EQ(backHasTop, kept) << width;
    }
}

TEST(SurfaceBuilder, TopUnderTheMenuBarNeedsRoomAndClearSpans)
{
    const auto w = window(1, {100, 370, 200, 400});  // top 770: 30 below the usable top, inside the headroom
    EXPECT_TRUE(ofKind(SurfaceBuilder::build(oneScreen, {w}, noBars, 40), Kind::windowTop).empty());
    EXPECT_TRUE(ofKind(SurfaceBuilder::build(oneScreen, {w}, {}, 40), Kind::windowTop).empty());

    const std::vector<std::optional<MenuBar>> bar{MenuBar{24, {{200, 400}, {250, 280}}}};  // room 54
    EXPECT_EQ(ofKind(SurfaceBuilder::build(oneScreen, {w}, bar, 40), Kind::windowTop),
              (std::vector<Surface>{{1, Kind::windowTop, 770, 200, 300}}));  // the 30-pt piece is dropped

    const std::vector<std::optional<MenuBar>> thinBar{MenuBar{5, {{200, 400}}}};  // room 35 < 36
    EXPECT_TRUE(ofKind(SurfaceBuilder::build(oneScreen, {w}, thinBar, 40), Kind::windowTop).empty());
}

TEST(SurfaceBuilder, LedgeAndTextThresholds)
{
    // Height 300: a ledge needs d + 60 < 300, a text line t + 40 < 300.
    const auto w = window(4, {100, 100, 400, 300}, {240, 239.5}, {{260, 10, 300}, {259, 10, 300}, {100, 10, 59}});
    const auto ledges = ofKind(SurfaceBuilder::build(oneScreen, {w}, noBars, 40), Kind::windowLedge);
    EXPECT_EQ(ledges, (std::vector<Surface>{{4, Kind::windowLedge, 160.5, 108, 492},
                                            {4, Kind::windowLedge, 141, 110, 400}}));

    const auto narrow = window(5, {100, 100, 80, 300}, {50});  // usable width 64 < 72
    EXPECT_TRUE(ofKind(SurfaceBuilder::build(oneScreen, {narrow}, noBars, 40), Kind::windowLedge).empty());
}

TEST(SurfaceBuilder, FrontWindowsCutLedgesWithinTheirBand)
{
    const auto back = window(1, {0, 0, 600, 500}, {100});  // ledge at y 400, usable 8..592
    // Bottom 499 is under y + 100 and its top above y - 2: cuts. A window whose bottom is 500 does not.
    const auto cutter = window(2, {200, 499, 100, 50});
    const auto clear = window(3, {400, 500, 100, 50});
    const auto ledges = ofKind(SurfaceBuilder::build(oneScreen, {cutter, clear, back}, noBars, 40), Kind::windowLedge);
    EXPECT_EQ(ledges, (std::vector<Surface>{{1, Kind::windowLedge, 400, 8, 200}, {1, Kind::windowLedge, 400, 300, 592}}));
}

TEST(SurfaceBuilder, TextLinesAreClippedToTheScreen)
{
    const auto w = window(7, {-100, 100, 600, 300}, {}, {{50, 0, 400}});  // global -100..300, clipped to 0..300
    const auto ledges = ofKind(SurfaceBuilder::build(oneScreen, {w}, noBars, 40), Kind::windowLedge);
    EXPECT_EQ(ledges, (std::vector<Surface>{{7, Kind::windowLedge, 350, 0, 300}}));
}

// This program's own dialog hides what lies behind it, as any window does,
// but nothing stands on it.
TEST(SurfaceBuilder, AWindowThatOnlyCoversCutsWhatIsBehindItAndCarriesNothing)
{
    auto dialog = window(2, {200, 350, 200, 200}, {50}, {{30, 10, 150}});  // top 550
    dialog.coversOnly = true;
    const auto back = window(1, {0, 0, 600, 500}, {100});  // top 500, its ledge at 400
    const auto all = SurfaceBuilder::build(oneScreen, {dialog, back}, noBars, 40);
    for (const Surface& s : all)
        EXPECT_NE(s.ownerID, 2) << "the dialog carries a surface at " << s.y;
    EXPECT_EQ(ofKind(all, Kind::windowTop),
              (std::vector<Surface>{{1, Kind::windowTop, 500, 0, 200}, {1, Kind::windowTop, 500, 400, 600}}));
    EXPECT_EQ(ofKind(all, Kind::windowLedge),
              (std::vector<Surface>{{1, Kind::windowLedge, 400, 8, 200}, {1, Kind::windowLedge, 400, 400, 592}}));
    EXPECT_EQ(SurfaceBuilder::topEdges(oneScreen, {dialog, back}), ofKind(all, Kind::windowTop));
}

TEST(SurfaceBuilder, WindowsSharingAnIdShareTheOwner)
{
    const auto a = window(9, {0, 0, 200, 200});
    const auto b = window(9, {400, 0, 200, 300});
    const auto tops = SurfaceBuilder::topEdges(oneScreen, {a, b});
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0].ownerID, 9);
    EXPECT_EQ(tops[1].ownerID, 9);
}

TEST(SurfaceOwners, RangesMatchTheirOwners)
{
    EXPECT_TRUE(OwnerRange::creatureHead.contains(-1000 - 5));
    EXPECT_FALSE(OwnerRange::creatureHead.contains(-999));
    EXPECT_TRUE(OwnerRange::creatureHead.contains(-199999));
    EXPECT_FALSE(OwnerRange::creatureHead.contains(-200000));
    EXPECT_TRUE(OwnerRange::mossBridge.contains(-468000));
    EXPECT_TRUE(OwnerRange::stairStep.contains(-468000));  // moss bridges lie inside the stair range
    EXPECT_EQ(OwnerRange::screenFloor.owner(2), -3);
    EXPECT_TRUE(OwnerRange::cartDeck.contains(-489999));
    EXPECT_FALSE(OwnerRange::cartDeck.contains(-490000));
    EXPECT_TRUE((Surface{0, Kind::floor, 0, 10, 20}).supports(20));
}
