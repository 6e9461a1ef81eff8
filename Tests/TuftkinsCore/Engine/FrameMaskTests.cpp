#include "Engine/Creature.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// A mask `w` pixels wide and `h` high with one opaque pixel.
SpeciesInfo::Mask onePixel(std::int64_t w, std::int64_t h, std::int64_t column, std::int64_t row)
{
    std::vector<bool> pixels(static_cast<std::size_t>(w * h), false);
    pixels[static_cast<std::size_t>(row * w + column)] = true;
    return SpeciesInfo::Mask::ofWidth(w, std::move(pixels));
}

}  // namespace

TEST(FrameMask, EachFrameIsReadWithItsOwnWidth)
{
    // A 10 × 10 species at scale 1 standing at (5, 0): its box is x 0..10, y 0..10.
    // Frame 0 is full size; frame 1 is a trimmed 5 × 10 frame, frame 2 a 10 × 5
    // one, each drawn stretched over the whole box, so a pixel of frame 1 is 2
    // points wide and one of frame 2 is 2 points high.
    SpeciesInfo::Animations animations;
    animations["idle"] = {{0}, {1}};
    animations["walk"] = {{1}, {1}};
    animations["react"] = {{2}, {1}};
    const std::vector<SpeciesInfo::Mask> masks = {onePixel(10, 10, 9, 0), onePixel(5, 10, 4, 0), onePixel(10, 5, 0, 4)};
    Creature c(1, TestSpecies::make(animations, masks, 10, 10, 1), {5, 0});

    struct Case {
        Activity activity;
        double facing;
        Vec2 point;
        bool hit;
    };
    const Case cases[] = {
        {Activity::idle, 1, {9.5, 9.5}, true},
        {Activity::idle, 1, {7.5, 9.5}, false},   // two pixels away
        {Activity::walk, 1, {9.5, 9.5}, true},    // the top-right pixel, 2 points wide
        {Activity::walk, 1, {8.5, 9.5}, true},
        {Activity::walk, 1, {6.5, 9.5}, true},    // the neighbouring pixel
        {Activity::walk, 1, {4.5, 9.5}, false},   // read 10 wide, entry 4 would be here
        {Activity::walk, 1, {9.5, 8.5}, true},    // one row down
        {Activity::walk, 1, {9.5, 7.5}, false},
        {Activity::walk, -1, {0.5, 9.5}, true},   // mirrored
        {Activity::walk, -1, {9.5, 9.5}, false},
        {Activity::react, 1, {0.5, 0.5}, true},   // bottom-left pixel, 2 points high
        {Activity::react, 1, {0.5, 1.9}, true},
        {Activity::react, 1, {0.5, 3.5}, true},   // the row above
        {Activity::react, 1, {0.5, 4.5}, false},
        {Activity::react, 1, {2.5, 0.5}, false},
    };
    for (const Case& k : cases) {
        c.enter(k.activity, 1);
        c.facing = k.facing;
        EXPECT_EQ(c.hitTest(k.point), k.hit) << static_cast<int>(k.activity) << " at " << k.point.x << ", "
                                             << k.point.y << " facing " << k.facing;
    }
}

TEST(FrameMask, HugeDeclaredFramesCannotOverflowTheIndex)
{
    // A hand-made species declaring frames of 2^40 × 2^40 pixels with a mask of
    // 64: deep in the box, row × width does not fit 64 bits.
    const double huge = static_cast<double>(std::int64_t{1} << 40);
    SpeciesInfo::Animations animations;
    animations["idle"] = {{0}, {1}};
    const SpeciesInfo species =
        TestSpecies::make(animations, {SpeciesInfo::Mask(64, true)}, std::int64_t{1} << 40, std::int64_t{1} << 40, 1);
    Creature c(1, species, {0, 0});  // box x -2^39..2^39, y 0..2^40
    c.enter(Activity::idle, 1);
    EXPECT_TRUE(c.hitTest({-huge / 2 + 0.5, huge - 0.5}));    // the top row holds the mask
    EXPECT_TRUE(c.hitTest({-huge / 2 + 64.5, huge - 0.5}));   // beside its last entry
    EXPECT_FALSE(c.hitTest({-huge / 2 + 70.5, huge - 0.5}));  // past its entries
    EXPECT_FALSE(c.hitTest({0, huge / 2}));
    EXPECT_FALSE(c.hitTest({huge / 2 - 0.5, 0.5}));           // the last row and column
}

TEST(FrameMask, NonFinitePointsMiss)
{
    Creature c(1, TestSpecies::basic(), {100, 0});
    c.enter(Activity::idle, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(c.hitTest({100, 20}));
    for (const Vec2 p : {Vec2{nan, 20}, Vec2{100, nan}, Vec2{inf, 20}, Vec2{-inf, inf}})
        EXPECT_FALSE(c.hitTest(p)) << p.x << ", " << p.y;
    c.pos = {nan, 0};
    EXPECT_FALSE(c.hitTest({100, 20}));
}

TEST(FrameMask, HeadTopOfATrimmedIdleFrame)
{
    // A 10 × 8 species whose idle frame is 5 × 4: its first row wide enough
    // (5 / 4 = 1 pixel) is row 1, stretched to the box that is 3 of 4 rows, 6 pixels.
    SpeciesInfo::Animations animations;
    animations["idle"] = {{0}, {1}};
    const SpeciesInfo species = TestSpecies::make(animations, {onePixel(5, 4, 2, 1)}, 10, 8, 2);
    EXPECT_DOUBLE_EQ(species.headTop, 6 * 2);
}
