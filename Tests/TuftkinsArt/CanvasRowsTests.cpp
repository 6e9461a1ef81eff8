#include "CanvasRows.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CanvasRows, RowsAreLaidTopFirstAndTheLongestSetsTheWidth)
{
    const std::string_view rows[] = {"a", "b.a"};
    const PaletteEntry palette[] = {{"a", 0x0000AA}, {"b", 0x000000}};
    PixelCanvas canvas = CanvasRows::canvas(rows, palette);
    ASSERT_EQ(canvas.w(), 3);
    ASSERT_EQ(canvas.h(), 2);
    EXPECT_EQ(canvas.get(0, 1), 0x0000AAu);  // the first row is the top one
    EXPECT_EQ(canvas.get(0, 0), 0x000000u);  // listed black is opaque
    EXPECT_EQ(canvas.get(1, 0), std::nullopt);
    EXPECT_EQ(canvas.get(1, 1), std::nullopt);  // a short row is clear on the right
}

TEST(CanvasRows, KeepingWhiteRestoresOnlyPureWhite)
{
    PixelCanvas canvas(3, 1);
    canvas.set(0, 0, 0xFFFFFF);
    canvas.set(1, 0, 0xFFFFFE);
    canvas.set(2, 0, 0x808080);
    CanvasRows::outlineKeepingWhite(canvas, 0.5);
    EXPECT_EQ(canvas.get(0, 0), 0xFFFFFFu);
    EXPECT_EQ(canvas.get(1, 0), PixelCanvas::darken(0xFFFFFE, 0.5));
    EXPECT_EQ(canvas.get(2, 0), PixelCanvas::darken(0x808080, 0.5));
}

}  // namespace
