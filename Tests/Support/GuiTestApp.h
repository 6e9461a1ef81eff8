#pragma once
// Qt's fonts and painting need a GUI application; a test process may have
// none. This makes one on the offscreen platform unless one exists already.

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

struct GuiTestApp {
    int argc = 1;
    char name[8] = "tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    GuiTestApp()
    {
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
};
