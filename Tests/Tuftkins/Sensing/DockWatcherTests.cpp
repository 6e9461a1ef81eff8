// The Dock watcher: which panel is the Dock, which launchers become icons,
// when a badge is news, and the 4-s beat of scans on a fake clock.

#include "Sensing/DockWatcher.h"

#include "FakeAccessibilityBus.h"

#include <gtest/gtest.h>

namespace DockWatcherTesting {

constexpr double primaryBottom = 1080;
// A 64-point Dock along the bottom of a 1920 x 1080 screen: its top is the floor.
const DockRules::Area area{primaryBottom, 64, 0, 1920};

DockRules::Item item(std::string title, XRect frame, std::string description = "")
{
    return DockRules::Item{std::move(title), frame, std::move(description), false};
}

std::size_t accepted(const DockRules::Item& i)
{
    return DockRules::icons({i}, area).size();
}

TEST(DockRules, LaunchersAreAcceptedByWidthSidesAndHeight)
{
    struct Case {
        const char* what;
        XRect frame;
        bool accepted;
    };
    // Top-left coordinates: the floor line 64 is y = 1016 on screen.
    const Case cases[] = {
        {"48 wide on the Dock", {100, 1020, 48, 48}, true},
        {"10 wide", {100, 1020, 10, 48}, false},
        {"10.5 wide", {100, 1020, 10.5, 48}, true},
        {"top 40 from the floor line", {100, 1056, 48, 20}, false},
        {"top 39.9 from the floor line", {100, 1055.9, 48, 20}, true},
        {"top 40 above the floor line", {100, 976, 48, 48}, false},
        {"1 beyond the right edge", {1873, 1020, 48, 48}, true},
        {"2 beyond the right edge", {1874, 1020, 48, 48}, false},
        {"1 beyond the left edge", {-1, 1020, 48, 48}, true},
        {"2 beyond the left edge", {-2, 1020, 48, 48}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accepted(item("Files", c.frame)), c.accepted ? 1u : 0u) << c.what;
    EXPECT_EQ(accepted(item("", {100, 1020, 48, 48})), 0u) << "no title";
    EXPECT_EQ(accepted(DockRules::Item{"Files", std::nullopt, "", false}), 0u) << "no frame";
}

TEST(DockRules, IconsAreInsetNeverAboveTheFloorAndInDockOrder)
{
    DockRules::Item running = item("Mail", {400, 1000, 48, 48}, "3");
    running.running = true;
    const auto icons = DockRules::icons({running, item("Files", {100, 1020, 48, 48}, "Browse your files"),
                                         item("trash", {1800, 1020, 48, 48}, "1")},
                                        area);
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[0], (DockIcon{"Files", 103, 145, 60, std::nullopt, false, false}));
    // Its top (80) lies above the floor line: it is held at the floor.
    EXPECT_EQ(icons[1], (DockIcon{"Mail", 403, 445, 64, "3", true, false}));
    EXPECT_EQ(icons[2], (DockIcon{"trash", 1803, 1845, 60, "1", false, true}));
}

TEST(DockRules, TheWalkCollectsButtonsBreadthFirst)
{
    AccessNode app;
    AccessNode panel;
    AccessNode a;
    a.role = AccessRole::button;
    a.name = "Files";
    a.frame = XRect{100, 1020, 48, 48};
    a.checked = true;
    AccessNode label;
    label.name = "a label";
    AccessNode inner;
    inner.role = AccessRole::button;
    inner.name = "inside a button";
    a.children = {inner};
    AccessNode b = a;
    b.name = "Mail";
    b.description = "2";
    b.children.clear();
    panel.children = {label, a, b};
    app.children = {panel};
    AccessValueTree tree(app);
    const auto items = DockRules::items(tree);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "Files");
    EXPECT_TRUE(items[0].running);
    EXPECT_EQ(items[1].title, "Mail");
    EXPECT_EQ(items[1].description, "2");
}

TEST(DockRules, BadgeNews)
{
    struct Case {
        std::optional<std::string> before;
        std::string now;
        bool news;
    };
    const Case cases[] = {
        {std::nullopt, "1", true}, {"3", "5", true},   {"5", "3", false},     {"3", "3", false},
        {"new", "new", false},     {"3", "new", true}, {"new", "3", true},    {"-2", "+1", true},
        {"+1", "-2", false},       {"9", "10", true},  {"99+", "99+", false}, {"3", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockRules::badgeIsNews(c.before, c.now), c.news)
            << c.before.value_or("(none)") << " -> " << c.now;
}

TEST(DockRules, TheTrashNeverBringsNewsButItsBadgeIsKept)
{
    std::vector<DockIcon> icons{{"Trash", 0, 40, 60, "1", false, true},
                                {"Mail", 50, 90, 60, "2", false, false},
                                {"Mail", 100, 140, 60, "7", false, false},
                                {"Files", 150, 190, 60, std::nullopt, false, false}};
    EXPECT_EQ(DockRules::badgeNews({}, icons), (std::vector<std::string>{"Mail", "Mail"}));
    const auto book = DockRules::badgeBook(icons);
    EXPECT_EQ(book, (std::map<std::string, std::string>{{"Trash", "1"}, {"Mail", "2"}}));
    EXPECT_EQ(DockRules::badgeNews(book, icons), (std::vector<std::string>{"Mail"}));
}

TEST(DockRules, ThePanelAlongTheBottomOfThePrimaryScreenIsTheDock)
{
    const XRect primary{0, 0, 1920, 1080};
    auto panel = [](XRect frame, XWindowRecord::Kind kind = XWindowRecord::Kind::dock,
                    std::optional<std::int64_t> pid = 321) {
        XWindowRecord w;
        w.id = 9;
        w.frame = frame;
        w.kind = kind;
        w.pid = pid;
        return w;
    };
    auto find = [&](XWindowRecord w) {
        XDesktopState desktop;
        desktop.windows = {w};
        return DockRules::bottomPanel(desktop, primary);
    };
    EXPECT_EQ(find(panel({400, 1016, 1120, 64})), (DockRules::Panel{321, {400, 1016, 1120, 64}}));
    EXPECT_FALSE(find(panel({0, 0, 1920, 30}))) << "a top panel";
    EXPECT_FALSE(find(panel({0, 100, 64, 980}))) << "a side panel";
    EXPECT_FALSE(find(panel({400, 1016, 1120, 64}, XWindowRecord::Kind::normal))) << "an ordinary window";
    EXPECT_FALSE(find(panel({400, 1016, 1120, 64}, XWindowRecord::Kind::dock, std::nullopt))) << "no process";
    EXPECT_FALSE(find(panel({2000, 1016, 1120, 64}))) << "on another screen";
}

TEST(DockRules, TheFloorLineNeedsMoreThanTwelvePointsOfDock)
{
    ScreenInfo screen;
    screen.frame = {0, 0, 1920, 1080};
    screen.visible = {0, 0, 1920, 1080};
    const DockRules::Panel low{1, {0, 1068, 1920, 12}};
    const DockRules::Panel high{1, {0, 1067.5, 1920, 12.5}};
    EXPECT_FALSE(DockRules::floorLine(screen, low));
    EXPECT_EQ(DockRules::floorLine(screen, high), 12.5);
    // A window manager that keeps more room above the panel sets the floor.
    screen.visible = {0, 70, 1920, 1010};
    EXPECT_EQ(DockRules::floorLine(screen, high), 70);
}

TEST(DockRules, ProgramsAreTheClassesOfOtherProgramsOrdinaryWindowsWhereverTheyAre)
{
    auto window = [](std::string cls, std::int64_t pid, XWindowRecord::Kind kind = XWindowRecord::Kind::normal) {
        XWindowRecord w;
        w.wmClass = std::move(cls);
        w.pid = pid;
        w.kind = kind;
        w.desktop = 0;
        return w;
    };
    XDesktopState desktop;
    desktop.currentDesktop = 0;
    desktop.windows = {window("Firefox", 5), window("Firefox", 6), window("Gimp", 7, XWindowRecord::Kind::dialog),
                       window("Panel", 8, XWindowRecord::Kind::dock), window("Tuftkins", 99), window("", 9)};
    // A minimised program and one on another workspace still run.
    XWindowRecord minimised = window("Mail", 10);
    minimised.hidden = true;
    XWindowRecord elsewhere = window("Music", 12);
    elsewhere.desktop = 3;
    XWindowRecord popup = window("Popup", 11);
    popup.overrideRedirect = true;
    desktop.windows.push_back(minimised);
    desktop.windows.push_back(elsewhere);
    desktop.windows.push_back(popup);
    const std::set<std::string> running{"Firefox", "Gimp", "Mail", "Music"};
    EXPECT_EQ(DockRules::programs(desktop, 99), running);

    // Switching workspace or minimising every window changes nothing.
    desktop.currentDesktop = 3;
    EXPECT_EQ(DockRules::programs(desktop, 99), running);
    for (XWindowRecord& w : desktop.windows)
        w.hidden = true;
    EXPECT_EQ(DockRules::programs(desktop, 99), running);
}

TEST(DockRules, AProgramIsNamedByItsDockTitle)
{
    const std::vector<DockIcon> icons{{"Mail", 0, 40, 60, std::nullopt, false, false}};
    EXPECT_EQ(DockRules::titleFor(icons, "mail"), "Mail");
    EXPECT_EQ(DockRules::titleFor(icons, "XTerm"), "XTerm");
    EXPECT_EQ(DockRules::titleFor(icons, "Mailer"), "Mailer");
}

class DockWatcherTicks : public ::testing::Test {
public:
    DockWatcherTicks()
    {
        screen.frame = {0, 0, 1920, 1080};
        screen.visible = {0, 64, 1920, 1016};
        setDock({{"Files", ""}, {"Mail", "3"}, {"Trash", "1"}});
        watcher.onChange = [this](const std::vector<DockIcon>& icons) { changes.push_back(icons); };
        watcher.onBadge = [this](const std::string& title) { badges.push_back(title); };
        watcher.onOpened = [this](const std::string& name) { opened.push_back(name); };
        watcher.onQuit = [this](const std::string& name) { quit.push_back(name); };
    }

    // The panel's launchers, left to right, with their badge texts.
    void setDock(const std::vector<std::pair<std::string, std::string>>& launchers)
    {
        AccessNode app;
        double x = 400;
        for (const auto& [title, badge] : launchers) {
            AccessNode b;
            b.role = AccessRole::button;
            b.name = title;
            b.description = badge;
            b.frame = XRect{x, 1020, 48, 48};
            x += 56;
            app.children.push_back(b);
        }
        bus.applications[dockPID] = app;
    }

    // One tick and, when it started a scan, its hand-back.
    bool tickAndFinish(double now)
    {
        watcher.tick(now, fullScreen);
        if (bus.pending.empty())
            return false;
        bus.finishOne();
        return true;
    }

    static constexpr std::int64_t dockPID = 321;
    FakeAccessibilityBus bus;
    ScreenInfo screen;
    std::optional<DockRules::Panel> panel = DockRules::Panel{dockPID, {400, 1016, 1120, 64}};
    bool enabled = true;
    bool fullScreen = false;
    AccessibleDockWatcher watcher{bus, AccessibleDockWatcher::Host{[this] { return enabled; },
                                                                   [this] { return std::vector<ScreenInfo>{screen}; },
                                                                   [this] { return panel; },
                                                                   [] { return primaryBottom; },
                                                                   [this] { return running; }}};
    std::set<std::string> running{"xterm"};
    std::vector<std::string> quit;
    std::vector<std::vector<DockIcon>> changes;
    std::vector<std::string> badges;
    std::vector<std::string> opened;
};

TEST_F(DockWatcherTicks, ScansEveryFourSecondsOneAtATime)
{
    EXPECT_TRUE(tickAndFinish(10));
    EXPECT_DOUBLE_EQ(watcher.icons().size(), 3u);
    EXPECT_FALSE(tickAndFinish(14));
    EXPECT_TRUE(tickAndFinish(14.01));
    watcher.tick(20, false);
    ASSERT_EQ(bus.pending.size(), 1u);
    EXPECT_DOUBLE_EQ(bus.pending[0].messageTimeout, 0.5);
    watcher.tick(30, false);
    EXPECT_EQ(bus.pending.size(), 1u) << "a second scan while one runs";
}

TEST_F(DockWatcherTicks, TheFirstScanIsSilentAndTheTrashNeverFires)
{
    tickAndFinish(10);
    EXPECT_TRUE(badges.empty());
    setDock({{"Files", "1"}, {"Mail", "5"}, {"Trash", "4"}});
    tickAndFinish(15);
    EXPECT_EQ(badges, (std::vector<std::string>{"Files", "Mail"}));
    setDock({{"Files", "1"}, {"Mail", "2"}, {"Trash", "9"}});
    tickAndFinish(20);
    EXPECT_EQ(badges.size(), 2u);
}

TEST_F(DockWatcherTicks, SameIconsAreAnnouncedOnce)
{
    tickAndFinish(10);
    tickAndFinish(15);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].front().app, "Files");
    EXPECT_EQ(changes[0][1].badge, "3");
}

TEST_F(DockWatcherTicks, IconsAreWithdrawnWhenTheDockCannotBeSeen)
{
    struct Case {
        const char* what;
        std::function<void(DockWatcherTicks&)> hide;
    };
    const Case cases[] = {
        {"switched off", [](DockWatcherTicks& t) { t.enabled = false; }},
        {"full screen", [](DockWatcherTicks& t) { t.fullScreen = true; }},
        {"no bus", [](DockWatcherTicks& t) { t.bus.up = false; }},
        {"no panel", [](DockWatcherTicks& t) { t.panel.reset(); }},
        {"a 12-point panel", [](DockWatcherTicks& t) {
             t.panel->frame = {400, 1068, 1120, 12};
             t.screen.visible = t.screen.frame;
         }},
    };
    double now = 10;
    for (const Case& c : cases) {
        enabled = true;
        fullScreen = false;
        bus.up = true;
        panel = DockRules::Panel{dockPID, {400, 1016, 1120, 64}};
        screen.visible = {0, 64, 1920, 1016};
        ASSERT_TRUE(tickAndFinish(now += 5)) << c.what;
        ASSERT_EQ(watcher.icons().size(), 3u) << c.what;
        changes.clear();
        c.hide(*this);
        EXPECT_FALSE(tickAndFinish(now += 5)) << c.what;
        EXPECT_TRUE(watcher.icons().empty()) << c.what;
        ASSERT_EQ(changes.size(), 1u) << c.what;
        EXPECT_TRUE(changes[0].empty()) << c.what;
        // Already withdrawn: said once.
        tickAndFinish(now += 5);
        EXPECT_EQ(changes.size(), 1u) << c.what;
    }
}

TEST_F(DockWatcherTicks, ALaunchIsReportedAndLooksAgainAtOnce)
{
    tickAndFinish(100);
    watcher.appLaunched("Mail");
    EXPECT_EQ(opened, (std::vector<std::string>{"Mail"}));
    EXPECT_TRUE(tickAndFinish(101));
    enabled = false;
    watcher.appLaunched("Files");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(DockWatcherTicks, ProgramsStartingAndQuittingAreReportedFromTheSecondLookOn)
{
    tickAndFinish(100);
    EXPECT_TRUE(opened.empty()) << "what runs at start is no launch";
    running.insert("mail");
    EXPECT_TRUE(tickAndFinish(101)) << "a launch makes the watcher look at once";
    EXPECT_EQ(opened, (std::vector<std::string>{"Mail"}));
    running.erase("xterm");
    tickAndFinish(102);
    EXPECT_EQ(quit, (std::vector<std::string>{"xterm"}));
    // Reported even while the Dock cannot be seen.
    fullScreen = true;
    running.insert("music");
    tickAndFinish(103);
    EXPECT_EQ(opened.back(), "music");
}

TEST_F(DockWatcherTicks, SwitchedOffTheIconsGoAtOnceAndALookInFlightIsDropped)
{
    ASSERT_TRUE(tickAndFinish(10));
    ASSERT_EQ(watcher.icons().size(), 3u);
    watcher.tick(15, false);
    ASSERT_EQ(bus.pending.size(), 1u);
    changes.clear();
    enabled = false;
    watcher.setEnabled(false);
    EXPECT_TRUE(watcher.icons().empty());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].empty());
    // Said every time it is switched off.
    watcher.setEnabled(false);
    EXPECT_EQ(changes.size(), 2u);
    bus.finishOne();
    EXPECT_TRUE(watcher.icons().empty()) << "the look started before the switch brings nothing back";
    EXPECT_EQ(changes.size(), 2u);

    // On again: the next tick looks at once.
    enabled = true;
    watcher.setEnabled(true);
    EXPECT_TRUE(tickAndFinish(15.5));
    EXPECT_EQ(watcher.icons().size(), 3u);
}

TEST_F(DockWatcherTicks, AResultAfterTheWatcherIsGoneIsDropped)
{
    auto gone = std::make_unique<AccessibleDockWatcher>(
        bus, AccessibleDockWatcher::Host{[] { return true; }, [this] { return std::vector<ScreenInfo>{screen}; },
                                         [this] { return panel; }, [] { return primaryBottom; }});
    int calls = 0;
    gone->onChange = [&calls](const std::vector<DockIcon>&) { ++calls; };
    gone->tick(10, false);
    gone.reset();
    bus.finishOne();
    EXPECT_EQ(calls, 0);
}

}  // namespace DockWatcherTesting
