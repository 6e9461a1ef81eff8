#include "Compact/TopStructures.h"
#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const Surface* notchFind(const std::vector<Surface>& list, std::int64_t owner)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const Surface& s) { return s.ownerID == owner; });
    return it == list.end() ? nullptr : &*it;
}

std::vector<std::int64_t> notchOwners(const std::vector<Surface>& list)
{
    std::vector<std::int64_t> out;
    for (const Surface& s : list)
        out.push_back(s.ownerID);
    return out;
}

}  // namespace

TEST(NotchHome, PorchSwingHammockAndDoorHangUnderTheBand)
{
    struct Case {
        double minX, maxX;
        double hammockMid;
    };
    // A narrow band keeps the hammock 104 points right of its left end; a wide one centres it.
    for (const Case& k : {Case{405, 595, 509}, Case{100, 500, 300}}) {
        World world(1);
        world.setEnvironment({screen0}, {}, {});
        world.setNotchHome(NotchHome{k.minX, k.maxX, 800});
        ASSERT_TRUE(world.notchHomeShowing());
        const auto list = world.notchSurfaces();
        ASSERT_GE(list.size(), 3u);
        EXPECT_EQ(list[0], (Surface{-430001, Surface::Kind::plant, 708, k.minX, k.minX + 70}));
        EXPECT_EQ(list[1], (Surface{-430002, Surface::Kind::plant, 714, k.hammockMid - 30, k.hammockMid + 30}));
        EXPECT_EQ(list[2], (Surface{-430003, Surface::Kind::plant, 674, k.minX + 8, k.minX + 36}));
        EXPECT_EQ(world.notchDoorX(), k.minX + 35);
        // The home's perches join the walkable surfaces.
        EXPECT_NE(notchFind(world.surfaces, -430002), nullptr);
    }
}

TEST(NotchHome, OnlyAWindowReachingOverTheBandHidesIt)
{
    // Home 405..595 under y 800: hammock centre 509, so a window counts from x 399 to 549.
    struct Case {
        Rect frame;
        bool hides;
    };
    const std::vector<Case> cases{
        {{300, 0, 200, 696}, false},                               // top edge exactly at menuBottom - 104
        {{300, 0, 200, 697}, true},  {{549, 0, 200, 760}, false},  // starts at the hammock's right end + 10
        {{548, 0, 200, 760}, true},  {{199, 0, 200, 760}, false},  // ends at minX - 6
        {{200, 0, 200, 760}, true},
    };
    for (const Case& k : cases) {
        World world(1);
        world.setEnvironment({screen0}, {window(1, k.frame)}, {});
        world.setNotchHome(NotchHome{405, 595, 800});
        EXPECT_EQ(world.notchHomeShowing(), !k.hides) << k.frame.x << "," << k.frame.h;
        EXPECT_EQ(notchFind(world.notchSurfaces(), -430001) == nullptr, k.hides);
        // Compact mode shows the home whatever covers it.
        world.setCompact(true);
        EXPECT_TRUE(world.notchHomeShowing());
    }
}

TEST(NotchHome, CornerWidgetsMoveTheTopStructures)
{
    struct Case {
        std::vector<Rect> widgets;
        std::vector<std::int64_t> owners;  // branches, then structures
        std::vector<TopStructure> kinds;
        double hutMinX;
    };
    const std::vector<Case> cases{
        {{}, {-430005, -430006, -430007, -430008}, {TopStructure::nestHut, TopStructure::leafSwing}, 22},
        {{{0, 600, 150, 150}}, {-430006, -430007}, {TopStructure::nestHut}, 850},
        {{{900, 600, 100, 150}}, {-430005, -430007}, {TopStructure::nestHut}, 22},
        {{{0, 600, 150, 150}, {900, 600, 100, 150}}, {}, {}, 0},
        {{{0, 100, 150, 150}},
         {-430005, -430006, -430007, -430008},
         {TopStructure::nestHut, TopStructure::leafSwing},
         22},
    };
    for (const Case& k : cases) {
        World world(1);
        std::vector<WindowInfo> windows;
        for (std::size_t i = 0; i < k.widgets.size(); ++i) {
            windows.push_back(window(static_cast<std::int64_t>(i + 1), k.widgets[i]));
            windows.back().isWidget = true;
        }
        world.setEnvironment({screen0}, windows, {});
        world.setTopCornerPerches(true);
        EXPECT_EQ(notchOwners(world.topCornerSpots()), k.owners);
        const auto structures = world.topStructures();
        std::vector<TopStructure> kinds;
        for (const auto& t : structures)
            kinds.push_back(t.kind);
        EXPECT_EQ(kinds, k.kinds);
        if (!structures.empty()) {
            EXPECT_EQ(structures.front().surface.minX, k.hutMinX);
        }
        // The lookup that skips building the list finds the list's first of each kind.
        for (const TopStructure kind : {TopStructure::nestHut, TopStructure::leafSwing}) {
            const auto listed = std::find_if(structures.begin(), structures.end(),
                                             [kind](const TopStructureSpot& t) { return t.kind == kind; });
            const auto found = TopStructures::first(world, kind);
            ASSERT_EQ(found.has_value(), listed != structures.end());
            if (found) {
                EXPECT_EQ(found->surface, listed->surface);
            }
        }
    }
}

TEST(NotchHome, OtherScreensTakeTheirOwnOwnerNumbers)
{
    World world(1);
    world.setEnvironment({screen0, Rect{1000, 0, 800, 600}}, {}, {});
    world.setTopCornerPerches(true);
    const auto spots = world.topCornerSpots();
    EXPECT_EQ(notchOwners(spots),
              (std::vector<std::int64_t>{-430005, -430006, -431011, -431012, -430007, -430008, -431013, -431014}));
    const Surface* right = notchFind(spots, -431012);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(*right, (Surface{-431012, Surface::Kind::plant, 390, 1690, 1800}));
    EXPECT_TRUE(World::isNotchOwner(-431012));
    EXPECT_TRUE(World::isCornerSpot(-431012));
    EXPECT_FALSE(World::isCornerSpot(-430003));
    EXPECT_TRUE(World::isHouseOwner(-430003));
    EXPECT_FALSE(World::isNotchOwner(std::nullopt));
}

TEST(NotchHome, CompactModeSwapsTheFirstScreensCornersForTiers)
{
    World world(1);
    world.setEnvironment({screen0, Rect{1000, 0, 800, 600}}, {}, {});
    world.setTopCornerPerches(true);
    world.setNotchHome(NotchHome{794, 988, 800});
    world.setCompact(true);
    world.compactTiers = 5;
    const auto spots = world.topCornerSpots();
    EXPECT_EQ(notchOwners(spots), (std::vector<std::int64_t>{-430004, -430006, -430005, -430007, -430008, -431011,
                                                             -431012, -431013, -431014}));
    EXPECT_EQ(*notchFind(spots, -430006), (Surface{-430006, Surface::Kind::plant, 604, 880, 1000}));
    EXPECT_EQ(*notchFind(spots, -430008), (Surface{-430008, Surface::Kind::plant, 524, 900, 1000}));
    EXPECT_TRUE(world.cornerStumps().empty());
    // Only the first screen's surfaces make up the compact room.
    for (const Surface& s : world.compactPerches())
        EXPECT_LT(s.minX, 1000);
    world.compactTiers = 6;
    EXPECT_EQ(world.cornerStumps(), (std::vector<Surface>{{-430010, Surface::Kind::plant, 36, 14, 74},
                                                          {-430011, Surface::Kind::plant, 36, 926, 986}}));
}
