#include "Engine/Species.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

namespace {
SpeciesInfo::Animation anim(std::vector<std::int64_t> frames, std::vector<double> durations)
{
    return {std::move(frames), std::move(durations)};
}
}  // namespace

TEST(SpeciesAnimation, LookupFollowsTheFallbackTable)
{
    struct Case {
        std::vector<std::string> has;
        std::string requested;
        std::string played;
    };
    const Case cases[] = {
        {{"idle", "walk"}, "run", "walk"},
        {{"idle"}, "run", "idle"},
        {{"idle", "jump"}, "drag", "jump"},
        {{"idle", "fall", "jump"}, "drag", "fall"},
        {{"idle"}, "drag", "idle"},
        {{"idle", "land"}, "crouch", "land"},
        {{"idle", "sleep"}, "yawn", "sleep"},
        {{"idle", "react"}, "wave", "react"},
        {{"idle", "walk"}, "teleport", "idle"},  // not in the table: straight to idle
        {{"idle", "react", "land"}, "dizzy", "land"},
        {{"zz"}, "walk", "zz"},                   // nothing else: any animation
        {{"idle", "fall"}, "land", "idle"},       // fallbacks are not followed transitively
    };
    for (const Case& c : cases) {
        SpeciesInfo::Animations animations;
        std::int64_t marker = 0;
        std::map<std::string, std::int64_t> markers;
        for (const auto& n : c.has) {
            markers[n] = ++marker;
            animations[n] = anim({marker}, {1});
        }
        const SpeciesInfo s = TestSpecies::make(animations);
        EXPECT_EQ(s.animation(c.requested).frames.front(), markers[c.played]) << c.requested;
    }
}

TEST(SpeciesAnimation, NoAnimationsGiveFrameZero)
{
    const SpeciesInfo s = TestSpecies::make({});
    EXPECT_EQ(s.animation("walk").frames, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(s.frame("walk", 12.5, true), 0);
    EXPECT_EQ(s.frame("idle", -3, false), 0);
}

TEST(SpeciesAnimation, FrameAtTime)
{
    SpeciesInfo::Animations a;
    a["idle"] = anim({3, 4, 5}, {0.1, 0.1, 0.1});
    a["empty"] = anim({}, {});
    a["single"] = anim({9}, {});
    a["untimed"] = anim({1, 2, 7}, {});
    const SpeciesInfo s = TestSpecies::make(a);
    struct Case {
        const char* name;
        double t;
        bool loop;
        std::int64_t frame;
    };
    const Case cases[] = {
        {"idle", 0, false, 3},    {"idle", 0.15, false, 4}, {"idle", 0.29, false, 5}, {"idle", 10, false, 5},
        {"idle", 0.35, true, 3},  {"idle", 0.25, true, 5},  {"idle", -0.5, true, 3},  {"idle", -0.5, false, 3},
        {"empty", 1, true, 0},    {"single", 5, true, 9},   {"untimed", 0, true, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.frame(c.name, c.t, c.loop), c.frame) << c.name << " at " << c.t << (c.loop ? " looping" : "");
    EXPECT_DOUBLE_EQ(s.animation("idle").totalDuration(), 0.3);
}

TEST(SpeciesAnimation, ExtraDurationsNeverReadPastTheFrames)
{
    SpeciesInfo::Animations a;
    a["idle"] = anim({1, 2}, {0.1, 0.1, 5});
    const SpeciesInfo s = TestSpecies::make(a);
    EXPECT_EQ(s.frame("idle", 3, false), 2);
}

TEST(SpeciesHeadTop, FromTheFirstWideRowOfTheIdleFrame)
{
    SpeciesInfo::Animations a;
    a["idle"] = anim({1}, {1});
    // Frame 1: rows 0-5 hold thin ears (4 of 32 pixels), row 6 is wide enough (8 = 32/4).
    SpeciesInfo::Mask ears = TestSpecies::rowsFilled(32, 32, 6, 8);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            ears[static_cast<std::size_t>(r * 32 + c)] = true;
    const SpeciesInfo s = TestSpecies::make(a, {TestSpecies::rowsFilled(32, 32, 0, 32), ears});
    EXPECT_DOUBLE_EQ(s.headTop, 26 * 2.7);

    const SpeciesInfo narrowRows = TestSpecies::make(a, {{}, TestSpecies::rowsFilled(32, 32, 0, 7)});
    EXPECT_DOUBLE_EQ(narrowRows.headTop, 0.6 * 32 * 2.7);
    const SpeciesInfo noIdle = TestSpecies::make({{"walk", anim({0}, {1})}}, {TestSpecies::rowsFilled(32, 32, 0, 32)});
    EXPECT_DOUBLE_EQ(noIdle.headTop, 0.6 * 32 * 2.7);
    const SpeciesInfo noMask = TestSpecies::make(a, {});
    EXPECT_DOUBLE_EQ(noMask.headTop, 0.6 * 32 * 2.7);
}

TEST(SpeciesHeadTop, QuarterWidthRoundsDownAndShortMasksAreSafe)
{
    SpeciesInfo::Animations a;
    a["idle"] = anim({0}, {1});
    // 10 pixels wide: 2 opaque pixels are enough (10 / 4 = 2).
    const SpeciesInfo s = TestSpecies::make(a, {TestSpecies::rowsFilled(10, 10, 3, 2)}, 10, 10, 1);
    EXPECT_DOUBLE_EQ(s.headTop, 7);
    // A mask shorter than the frame: the missing pixels count as clear.
    const SpeciesInfo shortMask = TestSpecies::make(a, {SpeciesInfo::Mask(15, true)}, 10, 10, 1);
    EXPECT_DOUBLE_EQ(shortMask.headTop, 10);
    EXPECT_EQ(shortMask.pointSize(), (Vec2{10, 10}));
}

TEST(SpeciesHeadTop, HugeDeclaredFramesScanOnlyTheMask)
{
    SpeciesInfo::Animations a;
    a["idle"] = anim({0}, {1});
    const std::int64_t huge = std::int64_t{1} << 40;
    const SpeciesInfo s = TestSpecies::make(a, {SpeciesInfo::Mask(64, true)}, huge, huge, 1);
    EXPECT_DOUBLE_EQ(s.headTop, 0.6 * static_cast<double>(huge));  // no row of the mask is a quarter as wide
}
