// The X11 backend against a real X server: a private Xvfb that the fixture
// starts on a free display and stops again.

#include "Clocks.h"
#include "Input.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <string>

namespace {

class X11SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "")
            << "not installed; the test command installs every program the tests use";
        display_.emplace();
        ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
    }

    // Xvfb on a display number it picks itself, so tests running side by side
    // never share a server.
    std::optional<XvfbDisplay> display_;
};

TEST_F(X11SessionTest, ReadsThePointerInModelCoordinatesAndTheIdleTime)
{
    auto session = X11Session::open([] { return 1080.0; });
    ASSERT_TRUE(session);
    const PointerState p = session->pointer();
    ASSERT_TRUE(p.position);
    // Xvfb starts the pointer in the middle of its screen.
    EXPECT_EQ(*p.position, (PointerState::Point{960, 1080 - 540}));
    EXPECT_FALSE(p.control || p.option || p.shift || p.command || p.button);

    const auto idle = session->idleSeconds();
    ASSERT_TRUE(idle);
    EXPECT_GE(*idle, 0);
    // Nobody typed: the last key press lies far back.
    SystemClocks clocks;
    EXPECT_GT(session->secondsSinceKeyPress(clocks.media()), 1000);
    EXPECT_GT(session->secondsSinceKeyPress(clocks.media()), 1000);
}

TEST(X11Session, NoDisplayGivesNoSession)
{
    const char* old = std::getenv("DISPLAY");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(X11Session::open([] { return 0.0; }));
    ::setenv("DISPLAY", ":12345", 1);  // nothing listens there
    EXPECT_FALSE(X11Session::open([] { return 0.0; }));
    if (saved)
        ::setenv("DISPLAY", saved->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

}  // namespace
