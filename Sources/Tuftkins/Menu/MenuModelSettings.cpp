// The "Settings" submenu: the switches as they read when the menu opens. The
// extras need the desktop's accessibility bus or screen capture; when one is
// switched on without what it needs, its title says what to do.

#include "Menu/MenuModel.h"

#include <utility>

namespace {

// The bus runs once accessibility is switched on; there is no prompt to ask.
const std::string missingAccessibilityHint = " · switch on accessibility in your desktop's settings";
// An X11 session always lets a program read its windows' pixels.
const std::string missingCaptureHint = " · needs an X11 session";

MenuNode settingSwitch(std::string title, MenuAction action, bool on, MenuArgument argument = {})
{
    MenuNode n = MenuNode::item(std::move(title), action, std::move(argument));
    n.checked = on;
    return n;
}

}  // namespace

MenuNode MenuModel::settingsMenu(const MenuSnapshot& s)
{
    const MenuSnapshot::SettingsView& v = s.settings;
    std::vector<MenuNode> items;

    items.push_back(settingSwitch("Play with Desktop Icons", MenuAction::toggleIcons, v.icons)
                        .tip(v.iconsError ? *v.iconsError
                                          : "Tuftkins sit on your desktop icons, make them boing, and borrow them "
                                            "for a bit. Nothing on your desktop is moved. Icon positions are read "
                                            "from your file manager."));
    // The failure shows as a line of its own only while the icons are wanted.
    if (v.icons && v.iconsError)
        items.push_back(MenuNode::line("  \u26A0\uFE0E " + *v.iconsError));
    items.push_back(settingSwitch("Meeting Heads-Up (Calendar)", MenuAction::toggleMeetings, v.meetings)
                        .tip("Five minutes before a calendar event, a Tuftkin holds up a little clock. Only start "
                             "times and titles are read from your calendar files, on this computer."));
    items.push_back(settingSwitch("Help with Claude Code", MenuAction::toggleBuddy, v.buddy)
                        .tip("While Claude Code works, a Tuftkin works next to its window, and tells you when "
                             "Claude is done or needs you."));
    items.push_back(settingSwitch("Sounds", MenuAction::toggleSounds, v.sounds)
                        .tip(s.villageOn ? "Tiny chimes when a flower opens on a tree, a fruit ripens, a house "
                                           "joins the village or a gem turns up. Quiet, and never during focus "
                                           "sessions."
                                         : "Tiny chimes when a project tree sprouts or reaches a milestone, a "
                                           "flower opens on it or a fruit ripens. Quiet, and never during focus "
                                           "sessions."));
    items.push_back(settingSwitch("Water & Stretch Reminders", MenuAction::toggleReminders, v.reminders));
    items.push_back(settingSwitch("Hide During Calls", MenuAction::toggleHideDuringCalls, v.hideDuringCalls)
                        .tip("Slip away whenever an app uses your camera or microphone (Zoom, Meet, Jitsi…), so "
                             "they never end up in a screen share."));
    items.push_back(settingSwitch("Start When I Log In", MenuAction::toggleLogin, v.launchAtLogin));
    items.push_back(MenuNode::divider());
    // Nothing here asks for a permission on this desktop; what the extras
    // share is that they look at the screen.
    items.push_back(MenuNode::line("Extras that look at your screen"));

    // Buttons and the Dock are read through the desktop's accessibility bus;
    // text and clips through screen capture.
    items.push_back(settingSwitch("Stand on Buttons and Search Bars" +
                               (v.controls && !v.accessibility ? missingAccessibilityHint : std::string()),
                           MenuAction::toggleControls, v.controls)
                        .tip("Tuftkins can stand on the address bar, search fields and buttons of the app you're "
                             "using. Needs your desktop's accessibility support switched on (Accessibility in its "
                             "settings, which starts the AT-SPI bus). Reads only where controls are, never what's "
                             "in them, and skips web page content."));
    // Without the accessibility bus the Dock play cannot run: no check mark,
    // so that choosing it asks for the permission instead of switching off.
    items.push_back(settingSwitch("Play on the Dock" + (v.dock && !v.accessibility ? missingAccessibilityHint : std::string()),
                           MenuAction::toggleDock, v.dock && v.accessibility)
                        .tip("Tuftkins hop across the launchers of your dock or panel, cheer apps you open (a "
                             "launcher's bounce sends whoever's on it flying), knock on launchers with a new badge "
                             "and nap on the trash can. Uses the desktop's accessibility support (the same switch as "
                             "above) to see where the launchers are. Nothing is clicked."));
    items.push_back(settingSwitch("Stand on Text in Windows" +
                               (v.senseText && !v.screenCapture ? missingCaptureHint : std::string()),
                           MenuAction::toggleSense, v.senseText, std::string("text"))
                        .tip("Tuftkins stand on lines of text in the front window. Reads a picture of the front "
                             "window while it looks, on this computer only."));
    items.push_back(settingSwitch("Save Highlight GIFs" + (v.senseClips && !v.screenCapture ? missingCaptureHint : std::string()),
                           MenuAction::toggleSense, v.senseClips, std::string("clips"))
                        .tip("Saves a short GIF of treasure runs and boosts to Videos › Tuftkins › Highlights, at "
                             "most 4 a day; past 50 MB the oldest are removed. Captures the screen only while "
                             "recording."));
    return MenuNode::submenu("Settings", std::move(items));
}
