// The handle on a real X server without a tray: it stands at the top right of
// the screen, and a click on it (from outside, as the user's) opens the menu
// built at that moment.

#include "Menu/MenuModel.h"
#include "Menu/QtStatusMenu.h"
#include "WaitUntil.h"
#include "QtPump.h"
#include "XvfbDisplay.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

TEST(QtStatusMenuX11, AClickOnTheHandleOpensTheMenuOfTheMoment)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xdotool"}), "");
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "status-menu-x11-test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    MenuSnapshot s;
    s.creatures = {{1, "kindlet", "Kindlet"}, {2, "flurrie", "Flurrie"}, {3, "mossbun", "Mossbun"}};
    QtStatusMenu status(MenuSource{[&s] { return MenuModel::mainList(s); }, nullptr, nullptr, nullptr},
                        [] { return false; });
    status.setUp();
    QWidget* handle = status.handle();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(pumpQtUntil([&] { return handle->isVisible() && handle->geometry().right() == 1919; }));

    const QPoint centre = handle->geometry().center();
    ASSERT_TRUE(display.run({"xdotool", "mousemove", std::to_string(centre.x()), std::to_string(centre.y()), "click",
                             "1"}));
    ASSERT_TRUE(pumpQtUntil([&] { return status.menu()->isVisible(); }));
    EXPECT_EQ(status.menu()->actions()[0]->text(), "Tuftkins: 3 out");
    EXPECT_GE(status.menu()->geometry().top(), handle->geometry().bottom());
}

TEST(QtStatusMenuX11, TheShortcutsWrittenInTheOpenMenuDoWhatTheirItemsDo)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xdotool"}), "");
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "status-menu-keys-test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    MenuSnapshot s;
    s.creatures = {{1, "kindlet", "Kindlet"}};
    std::vector<MenuAction> ran;
    int quits = 0;
    QtStatusMenu status(MenuSource{[&s] { return MenuModel::mainList(s); }, nullptr,
                                   [&ran](MenuAction action, const MenuArgument&) { ran.push_back(action); },
                                   [&quits] { ++quits; }},
                        [] { return false; });
    status.setUp();
    QWidget* handle = status.handle();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(pumpQtUntil([&] { return handle->isVisible() && handle->geometry().right() == 1919; }));
    const QPoint centre = handle->geometry().center();

    struct Case {
        const char* keys;
        std::vector<MenuAction> ran;
        int quits;
    };
    const Case cases[] = {
        {"ctrl+p", {MenuAction::togglePause}, 0},
        {"ctrl+q", {MenuAction::togglePause}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(display.run({"xdotool", "mousemove", std::to_string(centre.x()), std::to_string(centre.y()),
                                 "click", "1"}));
        ASSERT_TRUE(pumpQtUntil([&] { return status.menu()->isVisible(); }));
        ASSERT_TRUE(display.run({"xdotool", "key", c.keys}));
        EXPECT_TRUE(pumpQtUntil([&] { return !status.menu()->isVisible(); }));
        EXPECT_TRUE(pumpQtUntil([&] { return ran == c.ran && quits == c.quits; }));
    }
}
