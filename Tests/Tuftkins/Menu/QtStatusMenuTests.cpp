// The status menu on Qt's offscreen desktop: outside names keep their "&" and
// their angle brackets, items map to actions that run the right thing,
// without a tray a handle at the top right opens the same menu, and a tray
// host on a bus of the test's own is followed as it comes and goes.

#include "Menu/MenuModel.h"
#include "Menu/QtStatusMenu.h"
#include "QtPump.h"
#include "Sensing/PrivateBus.h"

#include <QAction>
#include <QApplication>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Each test has an application of its own, as the program has: widgets need
// one, and it goes with the test.
struct WidgetApp {
    int argc = 1;
    char name[18] = "status-menu-test";
    char* argv[2] = {name, nullptr};
    QApplication app{(qputenv("QT_QPA_PLATFORM", "offscreen"), argc), argv};
};

// Qt's warnings while it lives, for a test that none is given.
struct QtWarnings {
    static std::vector<QString>& seen()
    {
        static std::vector<QString> messages;
        return messages;
    }
    QtMessageHandler before;
    QtWarnings()
        : before(qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
              if (type != QtDebugMsg && type != QtInfoMsg)
                  seen().push_back(text);
          }))
    {
        seen().clear();
    }
    ~QtWarnings() { qInstallMessageHandler(before); }
};

QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

MenuSnapshot threeOut()
{
    MenuSnapshot s;
    s.creatures = {{1, "kindlet", "Kindlet"}, {2, "flurrie", "Flurrie"}, {3, "mossbun", "Moss & <i>Co</i>"}};
    s.species = {{"mossbun", "Moss & <i>Co</i>", "moss", "<b>soft</b> & round", "", nullptr}};
    s.seedBookTitle = "Seed Book (0/19)";
    return s;
}

TEST(QtStatusMenu, OutsideNamesShowAsWritten)
{
    WidgetApp app;
    EXPECT_EQ(menuTitleText("Moss & Co"), "Moss && Co");
    EXPECT_EQ(plainToolTip("round and soft"), "round and soft");
    const QString tip = plainToolTip("<b>soft</b> & round");
    EXPECT_FALSE(tip.contains("<b>"));
    EXPECT_TRUE(tip.contains("&lt;b&gt;soft&lt;/b&gt;"));
}

TEST(QtStatusMenu, ItemsBecomeActionsThatRunTheirChoice)
{
    WidgetApp app;
    std::vector<std::pair<MenuAction, MenuArgument>> ran;
    QMenu menu;
    fillMenu(menu, MenuModel::mainList(threeOut()),
             [&](MenuAction a, const MenuArgument& arg) { ran.emplace_back(a, arg); });
    EXPECT_EQ(menu.actions()[0]->text(), "Tuftkins: 3 out");
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_TRUE(menu.actions()[1]->isSeparator());

    QAction* send = actionNamed(menu, "Send One Home");
    ASSERT_NE(send, nullptr);
    ASSERT_NE(send->menu(), nullptr);
    QAction* moss = actionNamed(*send->menu(), "Moss && <i>Co</i> #3");
    ASSERT_NE(moss, nullptr);
    moss->trigger();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, MenuAction::removeCreature);
    EXPECT_EQ(ran[0].second, MenuArgument(std::int64_t{3}));

    QAction* custom = actionNamed(*actionNamed(menu, "Add a Tuftkin")->menu(), "Custom (1)");
    ASSERT_NE(custom, nullptr);
    QAction* species = custom->menu()->actions().back();
    EXPECT_FALSE(species->toolTip().contains("<b>"));
    EXPECT_TRUE(custom->menu()->toolTipsVisible());

    menu.actions()[0]->trigger();  // the header line is only text
    EXPECT_EQ(ran.size(), 1u);
    QAction* pause = actionNamed(menu, "Pause");
    ASSERT_NE(pause, nullptr);
    pause->trigger();
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].first, MenuAction::togglePause);

    QAction* quit = menu.actions().back();
    EXPECT_EQ(quit->text(), "Quit Tuftkins");
    EXPECT_EQ(quit->shortcut(), QKeySequence("Ctrl+Q"));
}

TEST(QtStatusMenu, WithoutATrayAHandleAtTheTopRightOpensTheMenu)
{
    WidgetApp app;
    int built = 0;
    std::vector<MenuAction> ran;
    QtStatusMenu status(MenuSource{[&] {
                                       ++built;
                                       return MenuModel::mainList(threeOut());
                                   },
                                   [](std::int64_t) { return std::nullopt; },
                                   [&](MenuAction a, const MenuArgument&) { ran.push_back(a); }, nullptr},
                        [] { return false; });
    status.setUp();
    ASSERT_FALSE(status.usesTray());
    QWidget* handle = status.handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->isVisible());
    EXPECT_EQ(handle->size(), QSize(30, 26));  // the 22 × 18 logo and its margin
    const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(handle->geometry().right(), usable.right());
    EXPECT_EQ(handle->geometry().top(), usable.top());
    EXPECT_TRUE(handle->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    status.showTitle("3 growing");
    EXPECT_GT(handle->width(), 30);
    EXPECT_EQ(handle->geometry().right(), usable.right());

    // Each opening builds the menu afresh.
    const int before = built;
    Q_EMIT status.menu()->aboutToShow();
    EXPECT_EQ(built, before + 1);
    EXPECT_EQ(status.menu()->actions()[0]->text(), "Tuftkins: 3 out");
    actionNamed(*status.menu(), "Send Everyone Home")->trigger();
    EXPECT_EQ(ran, std::vector<MenuAction>{MenuAction::sendEveryoneHome});

    // The housekeeping builds nothing while there is no tray to export to.
    const int quiet = built;
    for (int i = 0; i < 10; ++i)
        status.housekeeping();
    EXPECT_EQ(built, quiet);
}

TEST(QtStatusMenu, WithATrayTheExportedMenuIsRebuiltWhenWhatItShowsChanged)
{
    WidgetApp app;
    int built = 0;
    MenuSnapshot s = threeOut();
    QtStatusMenu status(MenuSource{[&] {
                                       ++built;
                                       return MenuModel::mainList(s);
                                   },
                                   nullptr, nullptr, nullptr},
                        [] { return true; });
    status.setUp();
    ASSERT_TRUE(status.usesTray());
    EXPECT_EQ(status.menu()->actions()[0]->text(), "Tuftkins: 3 out");

    // Nothing changed: the menu is not made again every second.
    const int settled = built;
    for (int i = 0; i < 10; ++i)
        status.housekeeping();
    EXPECT_LE(built - settled, 2);

    // Several changes in one pass are one rebuild, made once the pass is over.
    s.creatures.push_back({4, "kindlet", "Kindlet"});
    const int changed = built;
    status.rebuildMenu();
    status.rebuildMenu();
    EXPECT_EQ(built, changed);
    QCoreApplication::processEvents();
    EXPECT_EQ(built, changed + 1);
    EXPECT_EQ(status.menu()->actions()[0]->text(), "Tuftkins: 4 out");

    // A change nobody announced (a clock in the menu) still reaches the copy.
    s.creatures.pop_back();
    for (int i = 0; i < 5; ++i)
        status.housekeeping();
    EXPECT_EQ(status.menu()->actions()[0]->text(), "Tuftkins: 3 out");
}

// A panel's status-notifier watcher comes after the program, its host later
// still, and the watcher goes again: the tray is used while a host is there,
// the handle comes back when it goes, and the looks every few seconds cost
// the bus no connection.
TEST(QtStatusMenu, TheTrayIsUsedWhileAHostIsOnTheBusWatchedOnOneConnection)
{
    WidgetApp app;
    const MenuSource source{[] { return MenuModel::mainList(threeOut()); }, nullptr, nullptr, nullptr};

    // No bus at all: no tray, the handle.
    {
        QtStatusMenu status(source, nullptr, "unix:path=/nonexistent/tuftkins-no-bus");
        status.setUp();
        for (int i = 0; i < 10; ++i)
            status.housekeeping();
        EXPECT_FALSE(status.usesTray());
        EXPECT_NE(status.handle(), nullptr);
    }

    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    QtStatusMenu status(source, nullptr, bus.address);
    status.setUp();
    EXPECT_FALSE(status.usesTray());
    ASSERT_NE(status.handle(), nullptr);

    std::atomic<bool> host = false;
    std::atomic<int> asked = 0;
    SlowBusService watcher(bus.address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           [&](const QDBusMessage& call) {
                               if (call.member() != "Get" ||
                                   call.arguments().value(1).toString() != "IsStatusNotifierHostRegistered")
                                   return call.createErrorReply(QDBusError::UnknownProperty, {});
                               ++asked;
                               return call.createReply(QVariant::fromValue(QDBusVariant(host.load())));
                           });
    ASSERT_TRUE(watcher.registered());
    ASSERT_TRUE(pumpQtUntil([&] { return asked >= 1; })) << "the watcher that came was not asked";
    EXPECT_FALSE(status.usesTray()) << "a watcher without a host shows no icon";
    host = true;
    {
        const QtWarnings warnings;
        watcher.connection().send(QDBusMessage::createSignal(
            "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", "StatusNotifierHostRegistered"));
        EXPECT_TRUE(pumpQtUntil([&] { return status.usesTray(); })) << "the host that came was not used";
        EXPECT_EQ(status.handle(), nullptr);
        for (const QString& text : QtWarnings::seen())
            EXPECT_FALSE(text.contains("QSystemTrayIcon")) << "the icon came to the tray as: " << text.toStdString();
    }

    // The bus numbers its connections one after the other: a probe's number
    // less the one before, less one, is how many others were made between.
    int probes = 0;
    const auto probeNumber = [&] {
        const QString name = QStringLiteral("connection probe %1").arg(++probes);
        const QDBusConnection probe = QDBusConnection::connectToBus(QString::fromStdString(bus.address), name);
        const int number = probe.baseService().section('.', 1).toInt();
        QDBusConnection::disconnectFromBus(name);
        return number;
    };
    const int before = probeNumber();
    for (int i = 0; i < 30; ++i) {
        status.housekeeping();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(probeNumber() - before - 1, 0) << "connections made by six looks for a tray";

    watcher.leave();
    EXPECT_TRUE(pumpQtUntil([&] { return !status.usesTray() && status.handle() && status.handle()->isVisible(); }))
        << "the handle did not come back when the watcher went";
}

}  // namespace
