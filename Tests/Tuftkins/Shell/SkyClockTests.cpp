#include "ShellFixture.h"

#include <gtest/gtest.h>

namespace {
// Tuesday 14 November 2023, 22:13:20 UTC.
constexpr double skyWall = 1.7e9;
}  // namespace

TEST(SkyCommandsInTheApp, SeasonAndNightLastTenMinutes)
{
    ShellTest::Desk desk;
    desk.clocks.wallNow = skyWall;
    auto app = desk.launch();
    app->housekeeping(0);
    ASSERT_EQ(app->world.month, 11);
    ASSERT_TRUE(app->world.isNight);

    EXPECT_EQ(app->control.handleControl("POST", "season", {{"name", "Fall"}}),
              (ControlReply{200, R"({"ok":true,"month":10})"}));
    EXPECT_EQ(app->control.handleControl("POST", "night", {{"on", "off"}}),
              (ControlReply{200, R"({"ok":true,"night":false})"}));
    EXPECT_EQ(app->world.month, 10);
    EXPECT_FALSE(app->world.isNight);
    EXPECT_EQ(app->currentRate, 60);

    desk.clocks.advance(599);
    app->housekeeping(1);
    EXPECT_EQ(app->world.month, 10);
    EXPECT_FALSE(app->world.isNight);
    desk.clocks.advance(1);
    app->housekeeping(1);
    EXPECT_EQ(app->world.month, 11);
    EXPECT_TRUE(app->world.isNight);
    EXPECT_FALSE(app->seasonOverride);
    EXPECT_FALSE(app->nightOverride);

    EXPECT_EQ(app->control.handleControl("POST", "season", {{"name", "13"}}).status, 400);
    EXPECT_FALSE(app->seasonOverride);
}

TEST(SkyCommandsInTheApp, CompactPreviewPutsTheWorldInCompactModeForThirtySeconds)
{
    ShellTest::Desk desk;
    auto app = desk.launch();
    ASSERT_FALSE(app->world.compact());
    EXPECT_EQ(app->control.handleControl("POST", "compact", {}),
              (ControlReply{200, R"({"ok":true,"compact":true})"}));
    EXPECT_EQ(app->compactPreviewUntil, desk.clocks.mediaNow + 30);
    EXPECT_EQ(app->control.handleControl("POST", "compact", {{"off", "1"}}),
              (ControlReply{200, R"({"ok":true,"compact":false})"}));
    EXPECT_EQ(app->compactPreviewUntil, 0);
}

TEST(SkyCommandsInTheApp, ActiveNightsAskForAMeteorShower)
{
    ShellTest::Desk desk;
    desk.clocks.wallNow = skyWall;  // 22:13 local: night
    auto app = desk.launch();
    app->housekeeping(0);
    ASSERT_TRUE(app->world.isNight);
    EXPECT_TRUE(app->world.pendingEvents.empty());
    ASSERT_TRUE(app->world.userActive);
    ASSERT_FALSE(app->world.spectacle);
    app->housekeeping(6000);  // a chance of elapsed / 6000: certain
    EXPECT_EQ(app->world.pendingEvents, std::vector<SpectacleKind>{SpectacleKind::meteors});
}
