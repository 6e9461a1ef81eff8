// The overlay inside the running application: the tick draws it, "say"
// through the control interface puts a real bubble over the speaker, and
// hiding or pausing the application reaches the panels.

#include "Overlay/OverlayFakeWindows.h"
#include "Overlay/OverlayStage.h"
#include "Renderers/WorldRenderers.h"
#include "Shell/ShellFixture.h"
#include "TextMetrics.h"

#include <gtest/gtest.h>

namespace {

struct OverlayShellRig {
    ShellTest::Desk desk;
    OverlayStage* stage = nullptr;
    OverlayFakeWindows* windows = nullptr;
    std::unique_ptr<AppDelegate> app;

    OverlayShellRig()
    {
        desk.arguments = {"--spawn", "kindlet"};
        AppServices s;
        s.makeOverlay = [this](World& world, const SpriteLibrary::SpeciesByID& species) {
            auto w = std::make_unique<OverlayFakeWindows>();
            w->screens = {{Rect{0, 0, 1440, 900}, 1}};
            windows = w.get();
            auto o = std::make_unique<OverlayStage>(world, species, std::move(w),
                                                    std::make_unique<stage::FixedTextMetrics>(),
                                                    [this] { return desk.clocks.media(); }, installWorldRenderers);
            stage = o.get();
            return o;
        };
        app = desk.launch(std::move(s));
    }
};

}  // namespace

TEST(OverlayShell, SayThroughTheControlInterfaceShowsABubbleOverTheSpeaker)
{
    OverlayShellRig rig;
    ASSERT_TRUE(rig.stage);
    ASSERT_EQ(rig.app->world.creatures.size(), 1u);
    const std::int64_t id = rig.app->world.creatures[0]->id;
    const auto reply = rig.app->control.handleControl("POST", "say", {{"text", "hello <i>there</i>"}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(rig.stage->bubbleText(id), "hello <i>there</i>");
    EXPECT_TRUE(rig.stage->spriteLayer(id));
}

TEST(OverlayShell, TheTickDrawsTheTroupeAndHidingTakesThePanelsAway)
{
    OverlayShellRig rig;
    rig.desk.clocks.mediaNow += 0.1;
    rig.app->tick();
    EXPECT_GT(rig.windows->presents, 0);
    EXPECT_TRUE(rig.stage->spriteLayer(rig.app->world.creatures[0]->id));
    EXPECT_TRUE(rig.windows->shown);

    rig.app->presence.hidden = HideReason::manual;
    rig.desk.clocks.mediaNow += 0.1;
    rig.app->tick();
    EXPECT_FALSE(rig.windows->shown);
    EXPECT_TRUE(rig.stage->hidden());

    rig.app->presence.hidden.reset();
    rig.app->paused = true;
    rig.desk.clocks.mediaNow += 0.1;
    rig.app->tick();
    EXPECT_TRUE(rig.windows->shown);
    EXPECT_TRUE(rig.stage->paused());
}
