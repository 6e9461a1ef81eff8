// The text capture of the front window under real overlay panels on a
// private Xvfb: the troupe's pixels show in the screen's picture, and what
// the panels say they show masks them out to the bare screen beneath.

#include "Overlay/OverlayRig.h"
#include "Overlay/QtOverlayWindows.h"
#include "Overlay/RealPanelsRig.h"
#include "QtPump.h"
#include "QtTextMetrics.h"
#include "Sensing/X11AreaCapture.h"
#include "WaitUntil.h"
#include "XvfbDisplay.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(OverlayX11, TheTextCaptureLeavesTheTroupesOwnPixelsOut)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";

    RealPanelsRig real("overlay-text-capture-test");
    OverlayRig& rig = real.rig;
    QtOverlayWindows* panels = real.panels;
    OverlayStage& overlay = real.overlay;
    // A creature at model (400, 400): its body covers X 356..444, 590..682.
    rig.standing(1, {400, 400});
    overlay.render();

    const auto capture = X11AreaCapture::open();
    ASSERT_TRUE(capture);
    const Rect area{300, 550, 200, 200};
    const auto at = [](const ScreenText::GreyPicture& p, int x, int y) {
        return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
    };
    std::optional<ScreenText::GreyPicture> picture;
    // The body's middle (X 400, 650) against the bare screen in the corner.
    ASSERT_TRUE(pumpQtUntil(
        [&] {
            picture = capture->capture(area);
            return picture && at(*picture, 100, 100) != at(*picture, 0, 0);
        },
        generousDeadline))
        << "the creature never showed";

    const std::vector<Rect> own = panels->shownIn(area);
    ASSERT_FALSE(own.empty());
    for (const Rect& r : own) {
        EXPECT_GE(r.x, area.x);
        EXPECT_LE(r.x + r.w, area.x + area.w);
    }
    ScreenText::maskOut(*picture, area, own, 0);
    const std::uint8_t bare = at(*picture, 0, 0);
    int left = 0;
    for (const std::uint8_t grey : picture->pixels)
        left += grey != bare;
    EXPECT_EQ(left, 0) << "pixels of the troupe stayed in the picture";

    // Hidden panels show nothing.
    panels->setShown(false);
    EXPECT_TRUE(panels->shownIn(area).empty());
}
