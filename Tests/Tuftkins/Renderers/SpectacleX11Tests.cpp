// The spectacle renderer on the overlay's real X windows (a private Xvfb):
// a high five between two creatures shows its burst of sparks and the white
// hand above the pair in a screenshot of the root.

#include "Overlay/OverlayRig.h"
#include "Overlay/QtOverlayWindows.h"
#include "QtTextMetrics.h"
#include "WaitUntil.h"
#include "QtPump.h"
#include "XvfbDisplay.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Pixels of a screenshot inside a rectangle (X coordinates, y down) that pass a test.
template <class Test>
int spectacleX11Count(const QImage& image, QRect area, Test test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y)))
                ++n;
    return n;
}

}  // namespace

TEST(SpectacleX11, AHighFiveShowsItsSparksAndAWhiteHandAboveThePair)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = fs::temp_directory_path() / ("tuftkins-spectacle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "high-five.png";

    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "spectacle-x11-test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    OverlayRig rig({{0, 0, 1920, 1080}});
    rig.overlay.reset();  // the stage goes on real panels instead
    // Every chance at its low end: the sparks all fly left and down, clear of the hand.
    OverlayStage overlay(rig.world, rig.species, std::make_unique<QtOverlayWindows>(),
                         std::make_unique<stage::QtTextMetrics>(), [&rig] { return rig.now; }, installWorldRenderers,
                         [] { return 0.0; });
    rig.standing(1, {900, 0});
    rig.standing(2, {1000, 0});
    overlay.render();
    pumpQtFor(std::chrono::milliseconds(300));

    overlay.handle({WorldEvent::HighFive{1, 2}});
    // Past the hand's pop and the sparks' fade-in, before either fades out.
    rig.now += 0.25;
    overlay.render();
    pumpQtFor(std::chrono::milliseconds(400));
    ASSERT_TRUE(display.run({"import", "-window", "root", shot.string()}));
    const QImage is(QString::fromStdString(shot.string()));
    ASSERT_EQ(is.size(), QSize(1920, 1080));

    // The pair's middle is x 950; the burst starts 0.7 of a sprite's height
    // (86.4 points) up, the hand 10 points higher and rising 24 over 0.8 s.
    const int handRow = 1080 - static_cast<int>(0.7 * 86.4 + 10 + 24 * 0.25 / 0.8);
    const auto white = [](QRgb p) { return qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235; };
    EXPECT_GT(spectacleX11Count(is, QRect(930, handRow - 14, 41, 29), white), 20) << shot;
    // Sparks and stars: pale yellow and gold, nothing the test creatures (green) show.
    const auto golden = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 150 && qBlue(p) < 140; };
    EXPECT_GT(spectacleX11Count(is, QRect(880, 1080 - 61 - 70, 141, 90), golden), 10) << shot;

    if (!::testing::Test::HasFailure() && !std::getenv("TUFTKINS_KEEP_SCREENSHOTS"))
        fs::remove_all(dir);
}
