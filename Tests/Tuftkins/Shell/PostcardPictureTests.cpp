// The postcard as the postcard alert shows it: sky, ground, border and the
// writer standing on the ground.

#include "Shell/QtDesktopSinks.h"

#include "GuiTestApp.h"

#include <gtest/gtest.h>

TEST(PostcardPictures, SkyGroundBorderAndTheWriterOnTheGround)
{
    GuiTestApp gui;
    const auto frame = Image::make(8, 8, std::vector<std::uint32_t>(64, 0xFFFF0000u));
    const QImage card = paintPostcard({"your tablet", "Kindlet", frame, nullptr});
    ASSERT_EQ(card.size(), QSize(420, 260));
    // Sky at the top, light blue; the ground's green at the bottom.
    const QColor sky = card.pixelColor(210, 12);
    EXPECT_GT(sky.blue(), sky.red());
    const QColor ground = card.pixelColor(210, 250 - 10);
    EXPECT_NEAR(ground.greenF(), 0.70, 0.02);
    EXPECT_NEAR(ground.redF(), 0.42, 0.02);
    // The border, almost white, 4 wide around (6, 6).
    const QColor border = card.pixelColor(210, 6);
    EXPECT_GT(border.red(), 220);
    EXPECT_GT(border.green(), 220);
    // The writer, 32 points tall, stands at y 50 from the bottom: its feet are
    // just above the ground's top edge.
    EXPECT_EQ(card.pixelColor(70, 260 - 51), QColor(255, 0, 0));
    EXPECT_EQ(card.pixelColor(70, 260 - 50 - 31), QColor(255, 0, 0));
    EXPECT_NE(card.pixelColor(70, 260 - 50 - 33), QColor(255, 0, 0));
}
