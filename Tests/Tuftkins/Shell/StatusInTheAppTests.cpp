// The status document as the running application answers it: its "y" values
// count down from the top edge of the first screen's whole frame, wherever
// the panels are and whether or not the world is in compact mode.

#include "ShellFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using namespace ShellTest;

namespace {

// Every creature's "y" in the document, against the frame's top edge.
void expectYFromTheFrameTop(AppDelegate& app, double frameTop, const std::string& label)
{
    const auto status = app.control.handleControl("GET", "status", {});
    ASSERT_EQ(status.status, 200) << label;
    const nlohmann::json who = nlohmann::json::parse(status.body).at("who");
    ASSERT_EQ(who.size(), app.world.creatures.size()) << label;
    ASSERT_FALSE(who.empty()) << label;
    for (std::size_t i = 0; i < who.size(); ++i) {
        const Creature& c = *app.world.creatures[i];
        EXPECT_EQ(who[i].at("y").get<std::int64_t>(), static_cast<std::int64_t>(std::trunc(frameTop - c.pos.y)))
            << label << ", creature " << c.id;
    }
}

TEST(StatusInTheApp, YCountsFromTheFirstScreensFrameNotItsUsableAreaInEitherMode)
{
    struct Case {
        const char* name;
        ScreenRect frame;
        ScreenRect visible;
    };
    const Case cases[] = {
        {"a top panel", {0, 0, 1440, 900}, {0, 0, 1440, 875}},
        {"top and bottom panels", {0, 0, 1920, 1080}, {0, 48, 1920, 996}},
        {"a bottom panel only", {0, 0, 1280, 800}, {0, 40, 1280, 760}},
        {"no panel, off the origin", {-300, 120, 1024, 768}, {-300, 120, 1024, 768}},
    };
    for (const Case& k : cases) {
        Desk desk;
        ScreenInfo first;
        first.frame = k.frame;
        first.visible = k.visible;
        ScreenInfo second;  // a second screen above the first changes nothing
        second.frame = {0, k.frame.y + k.frame.h, 800, 600};
        second.visible = {0, k.frame.y + k.frame.h, 800, 570};
        desk.screens.list = {first, second};
        auto app = desk.launch();
        const double frameTop = k.frame.y + k.frame.h;

        ASSERT_FALSE(app->world.compact()) << k.name;
        EXPECT_EQ(app->control.status().firstScreen, (Rect{k.frame.x, k.frame.y, k.frame.w, k.frame.h})) << k.name;
        expectYFromTheFrameTop(*app, frameTop, std::string(k.name) + ", desktop");

        ASSERT_EQ(app->control.handleControl("POST", "compact", {}).status, 200);
        ASSERT_TRUE(app->world.compact()) << k.name;
        EXPECT_EQ(app->control.status().firstScreen, (Rect{k.frame.x, k.frame.y, k.frame.w, k.frame.h})) << k.name;
        expectYFromTheFrameTop(*app, frameTop, std::string(k.name) + ", compact");
    }
}

TEST(StatusInTheApp, WithoutAScreenTheTopIsZero)
{
    Desk desk;
    auto app = desk.launch();
    desk.screens.list.clear();
    EXPECT_FALSE(app->control.status().firstScreen);
}

}  // namespace
