// The screens' watch: Qt's burst of signals for one change (or two close
// together) is told once, after it settles, never from inside a signal while
// Qt's own list of screens is still half updated.

#include "Screens.h"

#include "GuiTestApp.h"
#include "QtPump.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

TEST(ScreenWatch, ABurstOfScreenSignalsIsToldOnceAfterItSettles)
{
    static GuiTestApp gui;
    int told = 0;
    QtScreens screens([&told] { ++told; });
    QGuiApplication* app = qGuiApp;
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);

    // A monitor plugged in and a second change right after, as Qt sends them.
    for (int change = 0; change < 2; ++change) {
        Q_EMIT app->screenAdded(primary);
        Q_EMIT primary->geometryChanged(primary->geometry());
        Q_EMIT primary->availableGeometryChanged(primary->availableGeometry());
        Q_EMIT app->primaryScreenChanged(primary);
    }
    EXPECT_EQ(told, 0) << "told from inside Qt's signals";

    ASSERT_TRUE(pumpQtUntil([&told] { return told > 0; }, 5s));
    // The burst is over and the screens are as told: nothing more to tell,
    // not even at the check made a while later.
    pumpQtFor(1500ms);
    EXPECT_EQ(told, 1);
}
