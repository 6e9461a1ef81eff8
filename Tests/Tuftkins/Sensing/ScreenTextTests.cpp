// Which text lines of a window become places to stand.

#include "Sensing/ScreenText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ScreenText::LineBox;
using ScreenText::standableSpans;

constexpr double windowHeight = 600;

TEST(ScreenTextSpans, OnlyLinesOfAReadableSizeInTheWindowsBodyCount)
{
    struct Case {
        std::string what;
        LineBox line;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"60 pt wide is too short to stand on", {20, 200, 60, 12}, false},
        {"70 pt wide is long enough", {20, 200, 70, 12}, true},
        {"a 50 pt heading is too tall", {20, 200, 300, 50}, false},
        {"44 pt is the tallest text", {20, 200, 300, 44}, true},
        {"45 pt is taller", {20, 200, 300, 45}, false},
        {"12 pt body text", {20, 200, 300, 12}, true},
        {"8 pt is the smallest text", {20, 200, 300, 8}, true},
        {"7 pt is smaller", {20, 200, 300, 7}, false},
        {"50 pt below the top lies in the title or tool bar", {20, 50, 300, 12}, false},
        {"standing exactly 60 pt below the top is still in the bars", {20, 63, 300, 12}, false},
        {"standing 61 pt below the top is in the body", {20, 64, 300, 12}, true},
        {"standing 30 pt above the bottom is in the status bar", {20, windowHeight - 27, 300, 12}, false},
        {"standing 31 pt above the bottom is in the body", {20, windowHeight - 28, 300, 12}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(standableSpans({c.line}, windowHeight).size(), c.kept ? 1u : 0u) << c.what;
}

TEST(ScreenTextSpans, ASpanStandsThreePointsAboveTheTextAndReachesFourPointsFurtherEachSide)
{
    EXPECT_EQ(standableSpans({LineBox{40, 100, 200, 14}}, windowHeight), (std::vector<WindowSpan>{{97, 36, 244}}));
}

TEST(ScreenTextSpans, OfTwoCloseOverlappingLinesTheWiderStays)
{
    // 14 pt apart and overlapping sideways: creatures would stand in each other.
    const std::vector<LineBox> stacked = {{40, 100, 200, 12}, {60, 114, 300, 12}};
    EXPECT_EQ(standableSpans(stacked, windowHeight), (std::vector<WindowSpan>{{111, 56, 364}}));

    // Side by side on one height without overlapping: both stay, wider first.
    const std::vector<LineBox> sideBySide = {{40, 100, 200, 12}, {300, 100, 250, 12}};
    EXPECT_EQ(standableSpans(sideBySide, windowHeight), (std::vector<WindowSpan>{{97, 296, 554}, {97, 36, 244}}));

    // 20 pt apart is far enough.
    const std::vector<LineBox> spaced = {{40, 100, 200, 12}, {40, 120, 300, 12}};
    EXPECT_EQ(standableSpans(spaced, windowHeight).size(), 2u);
}

TEST(ScreenTextSpans, TwelveSeparateLinesGiveTheTenWidestWidestFirst)
{
    std::vector<LineBox> lines;
    for (int i = 0; i < 12; ++i)
        lines.push_back(LineBox{10, 80.0 + 30 * i, 100.0 + 10 * i, 12});
    const auto spans = standableSpans(lines, 800);
    ASSERT_EQ(spans.size(), ScreenText::maxSpans);
    for (std::size_t k = 0; k < spans.size(); ++k)
        EXPECT_DOUBLE_EQ(spans[k].maxX - spans[k].minX, 100.0 + 10 * (11 - static_cast<double>(k)) + 8) << k;
}

TEST(ScreenTextSpans, LinesOfEqualWidthKeepTheReadersOrder)
{
    const std::vector<LineBox> lines = {{10, 300, 150, 12}, {10, 100, 150, 12}, {10, 200, 150, 12}};
    const auto spans = standableSpans(lines, windowHeight);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].fromTop, 297);
    EXPECT_EQ(spans[1].fromTop, 97);
    EXPECT_EQ(spans[2].fromTop, 197);
}

}  // namespace

TEST(ScreenTextMask, OwnPixelsTakeThePicturesBackground)
{
    // A 6 × 4 picture of the area at (100, 50): white page, a dark 2 × 2 blot.
    const std::vector<std::uint8_t> page{255, 255, 255, 255, 255, 255,  //
                                         255, 255, 255, 10,  10,  255,  //
                                         255, 255, 255, 10,  10,  255,  //
                                         255, 255, 255, 255, 255, 255};
    struct Case {
        const char* what;
        std::vector<Rect> covered;
        double margin;
        std::vector<std::uint8_t> after;
    };
    const Case cases[] = {
        {"nothing of ours", {}, 4, page},
        {"the blot is ours", {{103, 51, 2, 2}}, 0, std::vector<std::uint8_t>(24, 255)},
        {"grown by the margin", {{104.5, 52, 0.2, 0.5}}, 1, std::vector<std::uint8_t>(24, 255)},
        {"off the area", {{0, 0, 50, 50}, {200, 50, 10, 10}}, 0, page},
        {"reaching in from past the edge", {{90, 40, 14, 30}}, 0, {255, 255, 255, 255, 255, 255,  //
                                                                   255, 255, 255, 255, 10,  255,  //
                                                                   255, 255, 255, 255, 10,  255,  //
                                                                   255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        ScreenText::GreyPicture picture{6, 4, page};
        ScreenText::maskOut(picture, {100, 50, 6, 4}, c.covered, c.margin);
        EXPECT_EQ(picture.pixels, c.after) << c.what;
    }
    // A dark page keeps its own background under what was ours.
    ScreenText::GreyPicture dark{3, 1, {20, 20, 200}};
    ScreenText::maskOut(dark, {0, 0, 3, 1}, {{2, 0, 1, 1}}, 0);
    EXPECT_EQ(dark.pixels, (std::vector<std::uint8_t>{20, 20, 20}));
}
