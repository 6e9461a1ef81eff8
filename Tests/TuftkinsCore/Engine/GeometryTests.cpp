#include "Engine/Geometry.h"
#include "Engine/Random.h"

#include <gtest/gtest.h>

TEST(Span, SubtractCases)
{
    const std::vector<Span> whole{{0, 100}};
    struct Case {
        Span cut;
        std::vector<Span> expected;
    };
    const Case cases[] = {
        {{100, 200}, {{0, 100}}},             // touching the cut is no overlap
        {{-50, 0}, {{0, 100}}},               // touching on the left either
        {{20, 30}, {{0, 20}, {30, 100}}},     // a hole: left piece first
        {{0, 50}, {{50, 100}}},               // no empty left piece
        {{50, 100}, {{0, 50}}},               // no empty right piece
        {{-10, 110}, {}},                     // swallowed whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(Span::subtract(whole, c.cut), c.expected) << c.cut.lo << ".." << c.cut.hi;
}

TEST(Span, SubtractKeepsOrderAcrossSeveralSpans)
{
    const std::vector<Span> spans{{0, 10}, {20, 40}, {50, 60}, {70, 90}};
    EXPECT_EQ(Span::subtract(spans, {25, 75}), (std::vector<Span>{{0, 10}, {20, 25}, {75, 90}}));
    EXPECT_EQ(Span::subtract(spans, {30, 35}), (std::vector<Span>{{0, 10}, {20, 30}, {35, 40}, {50, 60}, {70, 90}}));
}

TEST(Rect, ContainsIsClosedLeftBottomOpenRightTop)
{
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_TRUE(r.contains({39.999, 59.999}));
    EXPECT_FALSE(r.contains({40, 30}));
    EXPECT_FALSE(r.contains({20, 60}));
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.maxY(), 60);
}

TEST(Geometry, ClampTakesTheMaximumFirst)
{
    EXPECT_EQ(clamped(4, 5, 3), 3);
    EXPECT_EQ(clamped(10, 5, 3), 3);
    EXPECT_EQ(clamped(-1, 0, 1), 0);
    EXPECT_EQ(clamped(2, 0, 1), 1);
    EXPECT_EQ((Vec2{3, 4}).length(), 5);
    EXPECT_EQ((Vec2{1, 2} + Vec2{3, 4}) * 2, (Vec2{8, 12}));
}

TEST(SplitMix64, PublishedSequenceForSeedZero)
{
    SplitMix64 rng(0);
    EXPECT_EQ(rng.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(rng.next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(rng.next(), 0x06C45D188009454Full);
}

TEST(SplitMix64, ExactDrawsForFixedSeeds)
{
    SplitMix64 a(42);
    std::vector<std::uint64_t> bounded;
    for (int i = 0; i < 8; ++i)
        bounded.push_back(a.bounded(10));
    EXPECT_EQ(bounded, (std::vector<std::uint64_t>{7, 1, 2, 3, 0, 8, 2, 8}));

    SplitMix64 b(42);
    EXPECT_DOUBLE_EQ(b.range(-5, 5), 2.4156487877182347);
    EXPECT_DOUBLE_EQ(b.range(-5, 5), -3.400896071230799);
    EXPECT_DOUBLE_EQ(b.range(-5, 5), -2.2139886974486123);

    SplitMix64 c(7);
    EXPECT_DOUBLE_EQ(c.halfOpen(0, 1), 0.3713247053241798);
    EXPECT_DOUBLE_EQ(c.halfOpen(0, 1), 0.38242719366388966);
    EXPECT_DOUBLE_EQ(c.halfOpen(0, 1), 0.7578738828972862);

    SplitMix64 d(99);
    std::vector<int> items{0, 1, 2, 3, 4, 5};
    d.shuffle(items);
    EXPECT_EQ(items, (std::vector<int>{1, 0, 5, 3, 4, 2}));
}

TEST(SplitMix64, DegenerateClosedRangeStillAdvances)
{
    SplitMix64 rng(3);
    const SplitMix64 before = rng;
    EXPECT_EQ(rng.range(2.5, 2.5), 2.5);
    EXPECT_NE(rng, before);
}

TEST(SplitMix64, ShortListsAreLeftAloneWithoutDrawing)
{
    SplitMix64 rng(1);
    const SplitMix64 before = rng;
    std::vector<int> one{9};
    rng.shuffle(one);
    EXPECT_EQ(rng, before);
}

TEST(SplitMix64, BrokenPreconditionsStopTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SplitMix64(1).bounded(0), "");
    EXPECT_DEATH(SplitMix64(1).range(2, 1), "");
    EXPECT_DEATH(SplitMix64(1).halfOpen(1, 1), "");
}
