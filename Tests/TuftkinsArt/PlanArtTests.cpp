#include "PainterPictures.h"
#include "PlanArt.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const std::initializer_list<PaletteEntry> bridgeLegend = {{"g", 0x6CC04A}, {"G", 0x8BD66A}, {"l", 0xB8B3A6},
                                                          {"Y", 0xF7FF9C}, {"s", 0x9C978A}, {"d", 0x6E6A60},
                                                          {"o", 0xD9D2C5}};

TEST(PlanArt, BridgeLaysDoneStepsAndSketchesTheRest)
{
    EXPECT_EQ(hexRows(*PlanArt::bridge(4, 2)),
              hexRows(*drawn({".ggg...GGG..............",
                              "llYll.llYll..o.o...o.o..",
                              "sssss.sssss.o...o.o...o.",
                              ".ddd...ddd.............."},
                             bridgeLegend)));
}

TEST(PlanArt, BridgeClampsItsCounts)
{
    const auto sketched = drawn({"......", ".o.o..", "o...o.", "......"}, bridgeLegend);
    // Fewer than two steps still show one block; nothing done leaves it sketched.
    for (auto [total, done] : {std::pair{0, 0}, {1, 0}, {-5, -1}, {1, std::numeric_limits<int>::min()}})
        EXPECT_EQ(hexRows(*PlanArt::bridge(total, done)), hexRows(*sketched)) << total << " " << done;
    // More done than planned lays every block, the moss alternating from the left.
    EXPECT_EQ(hexRows(*PlanArt::bridge(3, 5)),
              hexRows(*drawn({".ggg...GGG...ggg..", "llYll.llYll.llYll.", "sssss.sssss.sssss.", ".ddd...ddd...ddd.."},
                             bridgeLegend)));
}

TEST(PlanArt, BridgeOfAWildTotalStaysBounded)
{
    // 6 × INT_MAX would overflow the width; the bridge stops at its longest.
    auto huge = PlanArt::bridge(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    EXPECT_EQ(huge->width(), 6 * PlanArt::maxBridgeBlocks);
    EXPECT_EQ(huge->height(), 4);
    EXPECT_EQ(PlanArt::bridge(30, 0)->width(), 180);
}

TEST(PlanArt, EmptyPackHasPocketAndBuckle)
{
    const std::uint32_t c = 0x6E8B5A;
    EXPECT_EQ(hexRows(*PlanArt::pack(0)),
              hexRows(*drawn({".......", ".......", "..ccc..", ".sssss.", ".cpBpc.", ".cpppc.", "..ccc.."},
                             {{"c", c}, {"s", PixelCanvas::darken(c, 0.8)}, {"p", PixelCanvas::darken(c, 0.85)},
                              {"B", 0xF2C94C}},
                             Rim::plain)));
}

TEST(PlanArt, PackGrowsWithLevelAndGlintsFromThree)
{
    struct Case {
        int level;
        int width, height;
        std::uint32_t body;
        bool glints;
    };
    const Case cases[] = {{0, 7, 7, 0x6E8B5A, false},  {1, 8, 8, 0x7A8B4A, false},  {2, 9, 10, 0x9A7A3A, false},
                          {3, 10, 11, 0xC2562C, true}, {4, 11, 13, 0xD8455A, true}};
    for (const Case& c : cases) {
        auto image = PlanArt::pack(c.level);
        ASSERT_EQ(image->width(), c.width) << c.level;
        ASSERT_EQ(image->height(), c.height) << c.level;
        const int L = c.level, b = L + L / 2;
        const auto at = [&](int x, int y) { return image->pixel(x, c.height - 1 - y) & 0xFFFFFF; };
        EXPECT_EQ(at(3, b + 3), PixelCanvas::darken(c.body, 0.8)) << c.level;  // the seam, away from the rim
        const std::uint32_t glint = c.glints ? PixelCanvas::darken(0xF1E4C8, 0.7) : 0;
        EXPECT_EQ(at(L + 5, b + 5), glint) << c.level;
        EXPECT_EQ(at(L + 6, b + 4), glint) << c.level;
        // The buckle sits on the pocket's top row, just right of the middle.
        EXPECT_EQ(at((L + 5) / 2 + 1, 2), 0xF2C94Cu) << c.level;
    }
}

TEST(PlanArt, PackLevelsOutsideTheTableAreClamped)
{
    EXPECT_EQ(*PlanArt::pack(-2), *PlanArt::pack(0));
    EXPECT_EQ(*PlanArt::pack(9), *PlanArt::pack(4));
    EXPECT_EQ(*PlanArt::pack(std::numeric_limits<int>::min()), *PlanArt::pack(0));
}

TEST(PackLevelCache, KeepsOneImagePerLevelAsPassed)
{
    auto four = PackLevelCache::image(4);
    EXPECT_EQ(PackLevelCache::image(4).get(), four.get());
    EXPECT_EQ(*four, *PlanArt::pack(4));
    auto nine = PackLevelCache::image(9);
    EXPECT_NE(nine.get(), four.get());  // its own entry
    EXPECT_EQ(*nine, *four);            // with the same picture
    EXPECT_EQ(PackLevelCache::image(9).get(), nine.get());
}

}  // namespace
