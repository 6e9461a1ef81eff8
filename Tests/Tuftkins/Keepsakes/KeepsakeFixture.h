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

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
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

// Points XDG_CONFIG_HOME at `folder` for as long as it lives, so the user
// folders are read from a "user-dirs.dirs" the test writes there.
class ConfigHome {
public:
    explicit ConfigHome(const std::filesystem::path& folder)
    {
        if (const char* was = std::getenv("XDG_CONFIG_HOME"))
            was_ = was;
        std::filesystem::create_directories(folder);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        file_ = folder / "user-dirs.dirs";
    }
    ~ConfigHome()
    {
        if (was_)
            ::setenv("XDG_CONFIG_HOME", was_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    void write(const std::string& text) const { std::ofstream(file_) << text; }

private:
    std::optional<std::string> was_;
    std::filesystem::path file_;
};

}  // namespace KeepsakeTest
