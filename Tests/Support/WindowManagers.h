#pragma once
// The window managers users run, as the desk tests start them on a test's own
// X server: one table, so a check written once runs under every manager.
// Each starts with a scratch HOME and configuration of its own, so no test
// depends on what the machine's user has set up. Header-only: each test
// executable that needs it includes it.

#include "TempFolder.h"
#include "WaitUntil.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct WindowManager {
    // The manager's program, which also names it in test names.
    std::string name;
    // Makes its scratch configuration under `home` and returns the command
    // line that starts it there.
    std::function<std::vector<std::string>(const std::filesystem::path& home)> command;
    // Whether its frames are override-redirect windows of its own (icewm,
    // fluxbox, i3), which the overlay must not take for pop-ups.
    bool overrideRedirectFrames = false;
    // Whether it publishes `_NET_FRAME_EXTENTS` for the windows it frames.
    bool frameExtents = true;
    // Whether it draws a bar of its own (a taskbar or toolbar) at the
    // screen's bottom edge once started.
    bool ownBar = false;
    // Whether it tiles the windows it manages side by side (i3): a managed
    // notification is one more tile, over no other window, and raising a
    // window restacks nothing.
    bool tiles = false;
    // Whether it rolls a window up to its title bar when asked
    // (`_NET_WM_STATE_SHADED`).
    bool shades = true;
    // The command that shows the second desktop (i3: its second workspace,
    // which it makes on the way).
    std::vector<std::string> toSecondDesktop{"xdotool", "set_desktop", "1"};
};

// openbox, fluxbox, icewm, i3 and xfwm4 (without its compositor), each with
// its Debian package's defaults but for the few lines a test needs.
inline std::vector<WindowManager> deskWindowManagers()
{
    const auto env = [](const std::filesystem::path& home, std::vector<std::string> argv) {
        std::vector<std::string> line{"env", "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string()};
        line.insert(line.end(), argv.begin(), argv.end());
        return line;
    };
    return {
        {"openbox", [=](const std::filesystem::path& home) { return env(home, {"openbox", "--sm-disable"}); }, false,
         true, false},
        {"fluxbox",
         [=](const std::filesystem::path& home) {
             // Its style's wallpaper command opens an error dialog on a
             // desk without one: no wallpaper. A configuration of the
             // current version, or it starts a program to bring it up to date.
             std::filesystem::create_directories(home / ".fluxbox");
             std::ofstream(home / ".fluxbox" / "overlay") << "background: none\n";
             std::ofstream(home / ".fluxbox" / "init")
                 << "session.styleOverlay: " << (home / ".fluxbox" / "overlay").string() << "\n"
                 << "session.configVersion: 13\n";
             return env(home, {"fluxbox"});
         },
         true, true, true},
        {"icewm", [=](const std::filesystem::path& home) { return env(home, {"icewm"}); }, true, true, true},
        {"i3",
         [=](const std::filesystem::path& home) {
             // The config wizard of the package's own config would open a
             // dialog: a config of our own, with i3bar along the bottom. It
             // says its version: i3 takes a config that does not for an old
             // one, and its converted bar fails and shows an error bar along
             // the top.
             const std::filesystem::path config = home / "i3.conf";
             std::ofstream(config) << "# i3 config file (v4)\nfont fixed\nbar {\n    status_command true\n}\n";
             return env(home, {"i3", "-c", config.string()});
         },
         true, false, true, true, false, {"i3-msg", "workspace", "2"}},
        {"xfwm4", [=](const std::filesystem::path& home) { return env(home, {"xfwm4", "--compositor=off"}); }, false,
         true, false},
    };
}

// The managers of the table that are not installed, in one line (empty when
// all are): the test command installs them all, so a test fails on one missing.
inline std::string missingDeskWindowManagers()
{
    return XvfbDisplay::missing({"openbox", "fluxbox", "icewm", "i3", "xfwm4"});
}

// GoogleTest prints a parameter by its name.
inline void PrintTo(const WindowManager& manager, std::ostream* out)
{
    *out << manager.name;
}

// The manager's name as a GoogleTest parameter name.
inline std::string deskWindowManagerName(const ::testing::TestParamInfo<WindowManager>& info)
{
    return info.param.name;
}

namespace desk_managers_detail {

// Whether a window the test maps gets framed: managers name themselves on the
// root before they take windows on, and a window mapped in between may stay
// unmapped or unframed.
inline bool framesAProbe(xcb_connection_t* c, const std::function<void()>& pump)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(c, probe);
    xcb_flush(c);
    const bool framed = waitUntil(
        [&] {
            if (pump)
                pump();
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
            const bool reparented = tree && tree->parent != screen->root;
            std::free(tree);
            return reparented;
        },
        std::chrono::milliseconds(500));
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return framed;
}

}  // namespace desk_managers_detail

// Starts `manager` on `display` with its scratch HOME under `scratch`; its
// process id once it frames windows, or -1. `pump` runs while waiting (a Qt
// test passes its event pump, so its own windows keep answering). A loaded
// machine has now and then lost a manager at start: one more try before
// giving up.
inline pid_t startDeskWindowManager(XvfbDisplay& display, const WindowManager& manager,
                                    const std::filesystem::path& scratch, const std::function<void()>& pump = {})
{
    const std::filesystem::path home = scratch / ("home-" + manager.name);
    std::filesystem::create_directories(home / ".config");
    xcb_connection_t* c = xcb_connect(display.name().c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return -1;
    }
    pid_t pid = -1;
    for (int attempt = 0; attempt < 2 && pid <= 0; ++attempt) {
        pid = display.start(manager.command(home));
        if (pid <= 0)
            break;
        if (!waitUntil([&] { return desk_managers_detail::framesAProbe(c, pump); }, std::chrono::seconds(30))) {
            display.stop(pid);
            pid = -1;
        }
    }
    xcb_disconnect(c);
    return pid;
}

// One row of a desk table: an X server of the row's own with `manager`
// framing windows on it, and a scratch folder for the manager's home.
// `problem()` is what stops the row, or empty: a program the row needs that is
// not installed (`programs`, besides Xvfb and the managers), the X server or
// the manager not starting.
class ManagedDesk {
public:
    ManagedDesk(const WindowManager& manager, std::initializer_list<std::string_view> programs,
                const std::function<void()>& pump = {})
    {
        const std::string missing = missingDeskWindowManagers() + XvfbDisplay::missing(programs);
        if (!missing.empty())
            problem_ = "not installed: " + missing + "; the test command installs every program the tests use";
        else if (!display.ok())
            problem_ = "Xvfb did not start";
        else if (startDeskWindowManager(display, manager, scratch.path(), pump) <= 0)
            problem_ = manager.name + " did not start";
    }
    const std::string& problem() const { return problem_; }

    TempFolder scratch;
    XvfbDisplay display;

private:
    std::string problem_;
};
