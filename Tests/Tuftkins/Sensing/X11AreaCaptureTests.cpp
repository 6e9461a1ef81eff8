// Reading a window's area from a private Xvfb: the picture has the window's
// size, the part off the screen is white, and the rest holds the window's
// own pixels as grey.

#include "Sensing/X11AreaCapture.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// A mapped, unmanaged window of one colour; its pixels are painted once the
// server has answered a round trip after mapping.
xcb_window_t solidWindow(xcb_connection_t* c, const xcb_screen_t& screen, std::int16_t x, std::int16_t y,
                         std::uint16_t w, std::uint16_t h, std::uint32_t pixel)
{
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen.root, x, y, w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return window;
}

std::uint8_t at(const ScreenText::GreyPicture& p, int x, int y)
{
    return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
}

TEST(X11AreaCapture, AWindowPartlyOffTheScreenIsReadWhereItShowsAndWhiteElsewhere)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "") << "not installed; the test command installs it";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Pure red left of pure blue: the two weigh differently as grey, so a
    // swapped byte order shows.
    solidWindow(c, screen, -40, 100, 140, 80, 0xff0000);
    solidWindow(c, screen, 100, 100, 100, 80, 0x0000ff);

    const auto capture = X11AreaCapture::open();
    ASSERT_NE(capture, nullptr);
    const auto picture = capture->capture(Rect{-40, 100, 240, 80});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 240);
    EXPECT_EQ(picture->height, 80);
    EXPECT_EQ(at(*picture, 10, 40), 255) << "off the screen";
    EXPECT_EQ(at(*picture, 60, 40), 76) << "red";
    EXPECT_EQ(at(*picture, 200, 10), 28) << "blue";

    // An area wholly off the screen is all white; an empty one is nothing.
    const auto away = capture->capture(Rect{-500, -500, 100, 100});
    ASSERT_TRUE(away);
    EXPECT_EQ(at(*away, 50, 50), 255);
    EXPECT_FALSE(capture->capture(Rect{10, 10, 0, 50}));
    xcb_disconnect(c);
}

}  // namespace
