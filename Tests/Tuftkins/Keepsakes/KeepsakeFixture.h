#pragma once
// What the keepsake tests share: a GUI application for fonts and painting
// (offscreen) in the en_US locale, a home folder of their own, and a clock stopped at a known
// local minute.

#include "GuiTestApp.h"
#include "Keepsakes/KeepsakeFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <unicode/locid.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace KeepsakeTest {

struct GuiApp : GuiTestApp {
    GuiApp()
    {
        // Dates and lists as an American English user's, whatever LANG says.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
};

inline double localTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    return static_cast<double>(
               QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch()) /
           1000.0;
}

struct Home {
    QTemporaryDir dir;
    double now = localTime(2025, 3, 7, 9, 5, 12);
    std::vector<QImage> copied;

    std::filesystem::path path() const { return dir.path().toStdString(); }
    KeepsakeFiles::Shelf shelf()
    {
        return {path(), [this] { return now; }, [this](const QImage& image) { copied.push_back(image); }};
    }
};

}  // namespace KeepsakeTest
