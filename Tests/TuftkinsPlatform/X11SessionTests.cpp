// The X11 backend against a real X server: a private Xvfb that the fixture
// starts on a free display and stops again.

#include "Clocks.h"
#include "GuiTestApp.h"
#include "Input.h"
#include "QtPump.h"
#include "XAtom.h"
#include "XvfbDisplay.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>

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

// Another program (the window manager) sets the root window's current
// desktop; it reaches the handler through the event loop.
void setCurrentDesktop(std::uint32_t desktop)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_atom_t atom = internAtom(c, "_NET_CURRENT_DESKTOP");
    ASSERT_NE(atom, XCB_ATOM_NONE);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    // A round trip before leaving: the server may drop what a client that
    // hung up had sent but it had not read yet.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

TEST_F(X11SessionTest, AWorkspaceChangeIsHeardAndThePointersRepliesWakeNothing)
{
    static GuiTestApp gui;
    auto session = X11Session::open([] { return 1080.0; });
    ASSERT_TRUE(session);
    int changes = 0;
    session->setOnWorkspaceChange([&changes] { ++changes; });
    // No window manager runs here, so the current desktop's property does not
    // exist yet; one that starts after the session opened is heard all the same.

    // The pointer is read every tick, its next reply asked for ahead. Those
    // replies must not wake the event loop, or each tick would cost two of
    // its rounds. Each round below reads the pointer and waits for a timer:
    // only the timer should wake the loop.
    pumpQtFor(std::chrono::milliseconds(200));
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_TRUE(dispatcher);
    constexpr int rounds = 10;
    int wakes = 0;
    for (int round = 0; round < rounds; ++round) {
        bool fired = false;
        QTimer::singleShot(30, [&fired] { fired = true; });
        ASSERT_TRUE(session->pointer().position);
        while (!fired) {
            dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
            ++wakes;
        }
    }
    EXPECT_LE(wakes, rounds + 2) << "the pointer's replies woke the event loop";
    EXPECT_EQ(changes, 0);

    setCurrentDesktop(1);
    EXPECT_TRUE(pumpQtUntil([&changes] { return changes > 0; }));
    setCurrentDesktop(0);
    EXPECT_TRUE(pumpQtUntil([&changes] { return changes > 1; }));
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
