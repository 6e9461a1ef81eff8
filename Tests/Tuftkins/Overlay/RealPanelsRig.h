#pragma once
// A stage on real overlay panels of the X server the test started, at
// 1920 x 1080: the Qt application on the xcb platform, the model's rig, and
// the panels the stage draws into.

#include "Overlay/OverlayRig.h"
#include "Overlay/QtOverlayWindows.h"
#include "QtTextMetrics.h"

#include <QApplication>

#include <memory>
#include <string>
#include <utility>

class RealPanelsRig {
    // First, so that they outlive everything below: Qt keeps argc and argv.
    int argc_ = 1;
    char* argv_[2] = {};
    std::string name_;
    // The bus the panels hear KWin on: by default none, so that no test
    // reaches the machine's session bus.
    std::string sessionBus_;
    QApplication app_;

public:
    explicit RealPanelsRig(const char* appName, std::string sessionBus = "unix:path=/nonexistent/tuftkins-no-bus")
        : name_(appName), sessionBus_(std::move(sessionBus)), app_(prepared(argc_, argv_, name_.data()), argv_)
    {}

    OverlayRig rig{{{0, 0, 1920, 1080}}};
    QtOverlayWindows* panels = nullptr;
    OverlayStage overlay{rig.world, rig.species, takePanels(), std::make_unique<stage::QtTextMetrics>(),
                         [this] { return rig.now; }, installWorldRenderers};

private:
    // The platform is chosen before the application starts.
    static int& prepared(int& argc, char** argv, char* name)
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        argv[0] = name;
        return argc;
    }
    std::unique_ptr<OverlayWindows> takePanels()
    {
        rig.overlay.reset();  // the stage goes on real panels instead
        auto windows = std::make_unique<QtOverlayWindows>(sessionBus_);
        panels = windows.get();
        return windows;
    }
};
