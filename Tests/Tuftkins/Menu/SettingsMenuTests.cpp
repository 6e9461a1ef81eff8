// The Settings submenu as it reads the switches and the desktop's
// permissions, and the switches of the main list, the grove and the bonsai.

#include "Menu/MenuModel.h"
#include "Menu/MenuTestHelpers.h"

#include <gtest/gtest.h>

namespace settings_menu_tests {

using MenuTest::find;
using MenuTest::titles;

std::vector<MenuNode> settingsOf(const MenuSnapshot& s)
{
    return MenuModel::settingsMenu(s).children;
}

std::vector<std::string> checkedTitles(const std::vector<MenuNode>& items)
{
    std::vector<std::string> out;
    for (const MenuNode& n : items)
        if (n.checked == true)
            out.push_back(n.title);
    return out;
}

// What to do on this desktop, never another system's settings app.
const std::string hint = " · switch on accessibility in your desktop's settings";
const std::string captureHint = " · needs an X11 session";

TEST(SettingsMenu, AFreshUserSeesTheBuddyAndCallsCheckedAndTheDockWithAccessibility)
{
    MenuSnapshot s;
    auto items = settingsOf(s);
    EXPECT_EQ(titles(items),
              (std::vector<std::string>{"Play with Desktop Icons", "Meeting Heads-Up (Calendar)", "Help with Claude Code",
                                        "Sounds", "Water & Stretch Reminders", "Hide During Calls",
                                        "Start When I Log In", "---", "Extras that look at your screen",
                                        "Stand on Buttons and Search Bars", "Play on the Dock" + hint,
                                        "Stand on Text in Windows", "Save Highlight GIFs"}));
    EXPECT_EQ(checkedTitles(items), (std::vector<std::string>{"Help with Claude Code", "Hide During Calls"}));
    // Every switch can be chosen; only the heading is a grey line.
    for (const MenuNode& n : items) {
        if (n.separator)
            continue;
        const bool heading = n.title == "Extras that look at your screen";
        EXPECT_EQ(n.enabled && n.action != MenuAction::none, !heading) << n.title;
        EXPECT_EQ(n.checked.has_value(), !heading) << n.title;
    }

    s.settings.accessibility = true;
    items = settingsOf(s);
    EXPECT_EQ(checkedTitles(items),
              (std::vector<std::string>{"Help with Claude Code", "Hide During Calls", "Play on the Dock"}));
    for (const MenuNode& n : items)
        EXPECT_EQ(n.title.find(hint), std::string::npos) << n.title;
}

// The tips speak of this desktop: its dock or panel, its trash can, its
// call apps, and the highlight GIFs' limits.
TEST(SettingsMenu, TheTipsSpeakOfThisDesktopAndTheGifsLimits)
{
    MenuSnapshot s;
    for (const MenuNode& n : settingsOf(s)) {
        const std::string tip = n.toolTip.value_or("");
        for (const char* other : {"FaceTime", "the Trash", "Dock icons", "your Dock", "permission"})
            EXPECT_EQ(tip.find(other), std::string::npos) << n.title << ": " << other;
        EXPECT_EQ(n.title.find("permission"), std::string::npos) << n.title;
        if (n.title == "Save Highlight GIFs")
            EXPECT_NE(tip.find("at most 4 a day; past 50 MB the oldest are removed"), std::string::npos) << tip;
    }
}

TEST(SettingsMenu, ExtrasShowTheirCheckMarkAndTheHintFromSettingAndPermission)
{
    struct Case {
        const char* what;
        void (*set)(MenuSnapshot::SettingsView&);
        std::string title;
        bool checked;
    };
    const std::vector<Case> cases{
        {"controls on, no accessibility",
         [](auto& v) { v.controls = true; },
         "Stand on Buttons and Search Bars" + hint, true},
        {"controls on, accessibility",
         [](auto& v) { v.controls = v.accessibility = true; },
         "Stand on Buttons and Search Bars", true},
        // The Dock cannot play without the bus: no check mark, the hint.
        {"dock on, no accessibility", [](auto& v) { v.dock = true; }, "Play on the Dock" + hint, false},
        {"dock on, accessibility", [](auto& v) { v.dock = v.accessibility = true; }, "Play on the Dock", true},
        {"dock off, no accessibility", [](auto& v) { v.dock = false; }, "Play on the Dock", false},
        {"text on, no capture", [](auto& v) { v.senseText = true; }, "Stand on Text in Windows" + captureHint, true},
        {"text on, capture",
         [](auto& v) { v.senseText = v.screenCapture = true; },
         "Stand on Text in Windows", true},
        {"clips off, no capture", [](auto&) {}, "Save Highlight GIFs", false},
        {"clips on, no capture", [](auto& v) { v.senseClips = true; }, "Save Highlight GIFs" + captureHint, true},
    };
    for (const Case& c : cases) {
        MenuSnapshot s;
        c.set(s.settings);
        const auto items = settingsOf(s);
        const MenuNode* n = find(items, c.title);
        ASSERT_NE(n, nullptr) << c.what;
        EXPECT_EQ(n->checked, c.checked) << c.what;
    }
}

TEST(SettingsMenu, AFailedIconReadingIsTheTipAndAWarningLineOnlyWhileIconsAreOn)
{
    MenuSnapshot s;
    s.settings.iconsError = "The desktop folder could not be read";
    auto items = settingsOf(s);
    EXPECT_EQ(items[0].toolTip, "The desktop folder could not be read");
    EXPECT_EQ(items[1].title, "Meeting Heads-Up (Calendar)");

    s.settings.icons = true;
    items = settingsOf(s);
    EXPECT_EQ(items[0].checked, true);
    EXPECT_EQ(items[1].title, "  \u26A0\uFE0E The desktop folder could not be read");
    EXPECT_FALSE(items[1].enabled);
    EXPECT_EQ(items[1].action, MenuAction::none);
    EXPECT_EQ(items[2].title, "Meeting Heads-Up (Calendar)");

    s.settings.iconsError.reset();
    items = settingsOf(s);
    EXPECT_EQ(items[1].title, "Meeting Heads-Up (Calendar)");
    EXPECT_NE(items[0].toolTip->find("file manager"), std::string::npos);
}

TEST(SettingsMenu, SwitchesNameTheirActionsAndTheSensesTheirKey)
{
    MenuSnapshot s;
    s.settings.launchAtLogin = true;
    const auto items = settingsOf(s);
    const std::vector<std::pair<std::string, MenuAction>> actions{
        {"Play with Desktop Icons", MenuAction::toggleIcons},
        {"Meeting Heads-Up (Calendar)", MenuAction::toggleMeetings},
        {"Help with Claude Code", MenuAction::toggleBuddy},
        {"Sounds", MenuAction::toggleSounds},
        {"Water & Stretch Reminders", MenuAction::toggleReminders},
        {"Hide During Calls", MenuAction::toggleHideDuringCalls},
        {"Start When I Log In", MenuAction::toggleLogin},
        {"Stand on Buttons and Search Bars", MenuAction::toggleControls},
        {"Play on the Dock" + hint, MenuAction::toggleDock},
        {"Stand on Text in Windows", MenuAction::toggleSense},
        {"Save Highlight GIFs", MenuAction::toggleSense},
    };
    for (const auto& [title, action] : actions) {
        const MenuNode* n = find(items, title);
        ASSERT_NE(n, nullptr) << title;
        EXPECT_EQ(n->action, action) << title;
    }
    EXPECT_EQ(find(items, "Start When I Log In")->checked, true);
    EXPECT_EQ(find(items, "Stand on Text in Windows")->argument, MenuArgument(std::string("text")));
    EXPECT_EQ(find(items, "Save Highlight GIFs")->argument, MenuArgument(std::string("clips")));
    // The tips speak of this desktop, not of another system's panes.
    for (const MenuNode& n : items)
        if (n.toolTip)
            for (const char* word : {"macOS", "Mac ", "Finder", "Privacy & Security", "Screen Recording"})
                EXPECT_EQ(n.toolTip->find(word), std::string::npos) << n.title << ": " << word;
}

TEST(SettingsMenu, ASettingsFileThatFailsIsToldAtTheTopOfTheMenu)
{
    MenuSnapshot s;
    const auto usual = MenuModel::mainList(s);
    s.saveProblem = "No space left on device";
    s.settingsRestored = true;
    const auto told = MenuModel::mainList(s);
    ASSERT_EQ(told.size(), usual.size() + 2);
    // Below the header line, as lines to read, not commands.
    EXPECT_NE(told[1].title.find("cannot be saved (No space left on device)"), std::string::npos) << told[1].title;
    EXPECT_NE(told[2].title.find("copy from the last start is back"), std::string::npos) << told[2].title;
    EXPECT_FALSE(told[1].enabled);
    EXPECT_FALSE(told[2].enabled);
    EXPECT_NE(told[1].title.find("saved as soon as it works"), std::string::npos) << told[1].title;

    // A file that could not be read: nothing of the run is saved, and the
    // line does not promise otherwise.
    s.saveProblem = "the settings file cannot be read: Permission denied";
    s.savingStopped = true;
    s.settingsRestored = false;
    const auto stopped = MenuModel::mainList(s);
    EXPECT_EQ(stopped[1].title,
              "\u26A0\uFE0E Changes cannot be saved (the settings file cannot be read: Permission denied): they last "
              "until Tuftkins quits");
}

TEST(SettingsMenu, PauseHideEventsAndNurserySideAreSwitchesOfTheirOwnLists)
{
    MenuSnapshot s;
    auto list = MenuModel::mainList(s);
    EXPECT_EQ(find(list, "Pause")->action, MenuAction::togglePause);
    EXPECT_TRUE(find(list, "Pause")->enabled);
    EXPECT_EQ(find(list, "Hide Tuftkins")->action, MenuAction::toggleHidden);
    ASSERT_NE(find(list, "Settings"), nullptr);
    EXPECT_EQ(find(list, "Settings")->children, settingsOf(s));

    s.paused = true;
    s.manuallyHidden = true;
    s.epicEvents = false;
    s.nurserySide = 1;
    list = MenuModel::mainList(s);
    EXPECT_EQ(find(list, "Resume")->action, MenuAction::togglePause);
    EXPECT_EQ(find(list, "Show Tuftkins")->action, MenuAction::toggleHidden);

    const MenuNode epic = MenuModel::groveItem(s).children.back();
    EXPECT_EQ(epic.title, "Surprise Events");
    EXPECT_EQ(epic.action, MenuAction::toggleEpic);
    EXPECT_EQ(epic.checked, false);
    const MenuNode side = MenuModel::bonsaiItem(s).children.back();
    EXPECT_EQ(side.title, "Nursery on the Right Side");
    EXPECT_EQ(side.action, MenuAction::toggleNurserySide);
    EXPECT_EQ(side.checked, true);
    EXPECT_EQ(side.toolTip, "Trees rest on bracket shelves up the side of your main screen between sessions.");
}

}  // namespace settings_menu_tests
