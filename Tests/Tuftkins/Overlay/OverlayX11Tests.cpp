// The overlay's real X windows on a private Xvfb without a compositor: a
// window below (xev, which reports every press it receives) gets the clicks
// on empty overlay area but not those on a creature or a drawn prop, and a
// screenshot of the root shows the creatures' pixels and, everywhere else,
// exactly what was there before: the panels are cut to what they draw.

#include "Overlay/OverlayPropRenderer.h"
#include "Overlay/OverlayRig.h"
#include "Overlay/QtOverlayWindows.h"
#include "QtTextMetrics.h"
#include "WaitUntil.h"
#include "XvfbDisplay.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// Qt on X talks to the session bus; libdbus keeps a buffer for the life of
// the process, which the leak checker would otherwise count against us.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

// Lets Qt and the X server work for a while, or until `done` holds.
template <class Done>
bool overlayX11PumpUntil(Done done, std::chrono::steady_clock::duration deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Starts xev at X 100..700, 300..700, logging every press it receives to
// `log`; true once it shows.
bool overlayX11StartWindowBelow(XvfbDisplay& display, const fs::path& log)
{
    const auto xevShows = [&] {
        return display.output({"xdotool", "search", "--onlyvisible", "--name", "Event Tester"}).has_value();
    };
    const std::vector<std::string> xev{"sh", "-c",
                                       "exec stdbuf -oL xev -geometry 600x400+100+300 -event button > " + log.string() +
                                           " 2>&1"};
    display.start(xev);
    // A busy machine can be slow to bring the first window up: one more try.
    if (!overlayX11PumpUntil(xevShows, std::chrono::seconds(15)))
        display.start(xev);
    return overlayX11PumpUntil(xevShows, generousDeadline);
}

int overlayX11Presses(const fs::path& log)
{
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    int n = 0;
    for (std::size_t at = text.find("ButtonPress"); at != std::string::npos; at = text.find("ButtonPress", at + 1))
        ++n;
    return n;
}

bool overlayX11Poked(const World& world)
{
    for (const WorldEvent& e : world.events)
        if (e.as<WorldEvent::Poked>())
            return true;
    return false;
}

}  // namespace

TEST(OverlayX11, EmptyOverlayLetsClicksThroughCreaturesTakeThemAndOnlyTheirPixelsShow)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xev", "xdotool", "import", "stdbuf"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = fs::temp_directory_path() / ("tuftkins-overlay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path log = dir / "xev.txt";
    const fs::path before = dir / "before.png";
    const fs::path after = dir / "after.png";

    // The window below: X 100..700, 300..700 (model y 380..780 on 1080 rows).
    ASSERT_TRUE(overlayX11StartWindowBelow(display, log)) << "xev: " << std::ifstream(log).rdbuf();
    ASSERT_TRUE(display.run({"import", "-window", "root", before.string()}));

    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "overlay-x11-test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    OverlayRig rig({{0, 0, 1920, 1080}});
    rig.overlay.reset();  // the stage goes on real panels instead
    auto windows = std::make_unique<QtOverlayWindows>();
    QtOverlayWindows* panels = windows.get();
    OverlayStage overlay(rig.world, rig.species, std::move(windows), std::make_unique<stage::QtTextMetrics>(),
                         [&rig] { return rig.now; });
    ASSERT_FALSE(panels->composited());
    ASSERT_NE(panels->windowID(0), 0u);
    // One over the window below, one on the floor.
    auto over = rig.standing(1, {400, 400});
    auto floor = rig.standing(2, {1400, 0});
    overlay.render();
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    overlay.updateClickThrough();
    overlayX11PumpUntil([] { return false; }, std::chrono::milliseconds(500));

    // A click on empty overlay area over the window reaches the window.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "600", "400", "click", "1"}));
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    overlay.updateClickThrough();
    EXPECT_TRUE(overlayX11PumpUntil([&] { return overlayX11Presses(log) == 1; }, generousDeadline));
    EXPECT_FALSE(overlayX11Poked(rig.world));

    // A click on the creature's body (model y 430) is the overlay's.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "400", "650"}));
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    overlay.updateClickThrough();
    overlayX11PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_TRUE(display.run({"xdotool", "click", "1"}));
    EXPECT_TRUE(overlayX11PumpUntil([&] { return overlayX11Poked(rig.world); }, generousDeadline));
    overlayX11PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(overlayX11Presses(log), 1);

    // The screenshot: the creatures' bodies in their colour, the rest as before.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "1900", "20"}));
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    overlay.updateClickThrough();
    overlay.render();
    overlayX11PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(display.run({"import", "-window", "root", after.string()}));
    const QImage was(QString::fromStdString(before.string()));
    const QImage is(QString::fromStdString(after.string()));
    ASSERT_EQ(is.size(), QSize(1920, 1080));
    // The test pictures are green 0xA0 with the frame number in blue.
    const auto body = [&is](int x, int y) { return qRed(is.pixel(x, y)) == 0 && qGreen(is.pixel(x, y)) == 0xA0; };
    EXPECT_TRUE(body(400, 650));
    EXPECT_TRUE(body(1400, 1060));  // on the floor
    int changed = 0;
    for (int y = 0; y < 1080; y += 4)
        for (int x = 0; x < 1920; x += 4) {
            const bool onCreature = (x >= 356 && x <= 444 && y >= 590 && y <= 682) ||
                                    (x >= 1356 && x <= 1444 && y >= 990);
            if (!onCreature && was.pixel(x, y) != is.pixel(x, y))
                ++changed;
        }
    EXPECT_EQ(changed, 0);
    // Above the body, inside the sprite's clear top rows, the window below shows.
    EXPECT_EQ(is.pixel(400, 600), was.pixel(400, 600));

    // A step along the floor grows the outline where the creature arrives:
    // the pixels sent with the step fill it (the server's exposure of the
    // grown part is not answered twice), and where it left shows what was there.
    floor->pos.x = 1600;
    overlay.render();
    overlayX11PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    const fs::path moved = dir / "moved.png";
    ASSERT_TRUE(display.run({"import", "-window", "root", moved.string()}));
    const QImage now(QString::fromStdString(moved.string()));
    ASSERT_EQ(now.size(), QSize(1920, 1080));
    EXPECT_TRUE(qRed(now.pixel(1600, 1060)) == 0 && qGreen(now.pixel(1600, 1060)) == 0xA0);
    EXPECT_EQ(now.pixel(1400, 1060), was.pixel(1400, 1060));

    fs::remove_all(dir);
}

TEST(OverlayX11, APropsHitShapeTakesAPressWhileAPressBesideItReachesTheWindowBelow)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xev", "xdotool", "stdbuf"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = fs::temp_directory_path() / ("tuftkins-overlay-prop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path log = dir / "xev.txt";

    // The window below: X 100..700, 300..700.
    ASSERT_TRUE(overlayX11StartWindowBelow(display, log)) << "xev: " << std::ifstream(log).rdbuf();

    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "overlay-x11-prop-test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    OverlayRig rig({{0, 0, 1920, 1080}});
    rig.overlay.reset();
    auto windows = std::make_unique<QtOverlayWindows>();
    QtOverlayWindows* panels = windows.get();
    OverlayStage overlay(rig.world, rig.species, std::move(windows), std::make_unique<stage::QtTextMetrics>(),
                         [&rig] { return rig.now; });
    ASSERT_FALSE(panels->composited());
    // A box drawn over the window below: model x 300..420, y 500..580 (X rows 500..580).
    auto props = std::make_unique<OverlayPropRenderer>();
    OverlayPropRenderer* renderer = props.get();
    renderer->shapes = {HitShape{Rect{300, 500, 120, 80}}};
    overlay.install(std::move(props));
    auto box = stage::Layer::make();
    box->setFrame({300, 500, 120, 80});
    box->setBackgroundColor({0.6, 0.4, 0.2, 1});
    overlay.screenRefs()[0].root->addSublayer(box);
    overlay.render();
    overlayX11PumpUntil([] { return false; }, std::chrono::milliseconds(500));

    const auto clickAt = [&](const std::string& x, const std::string& y) {
        ASSERT_TRUE(display.run({"xdotool", "mousemove", x, y}));
        rig.world.cursor = panels->mouseLocation();  // as the tick reads it
        overlay.updateClickThrough();
        overlayX11PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        ASSERT_TRUE(display.run({"xdotool", "click", "1"}));
    };
    // On the box: the overlay's, and the window below hears nothing.
    clickAt("360", "540");
    EXPECT_TRUE(overlayX11PumpUntil([&] { return !renderer->described.empty(); }, generousDeadline));
    overlayX11PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(overlayX11Presses(log), 0);

    // Beside the box, still over the window below: the window's.
    clickAt("500", "540");
    EXPECT_TRUE(overlayX11PumpUntil([&] { return overlayX11Presses(log) == 1; }, generousDeadline));
    EXPECT_EQ(renderer->described.size(), 1u);

    fs::remove_all(dir);
}
