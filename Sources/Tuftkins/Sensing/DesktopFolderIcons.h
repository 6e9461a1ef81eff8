#pragma once
// Where the items of the desktop folder lie, as the running desktop-icon
// program keeps them. One reading gives a listing of text lines: first
// "size", a tab and the icon size in points, then one line per item: its
// name, a tab, the x and, after another tab, the y of its icon's centre,
// counted from the top-left of the primary screen with y down. The pieces
// that read files, process tables and program output are pure functions so
// they can be checked on fixture text; readDesktop() runs the helper
// programs (always with argument lists, never through a shell) and blocks,
// so it belongs on a worker thread.

#include "Sensing/Sensing.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DesktopFolderIcons {

// Icons of this size when the desktop program does not say.
inline constexpr double defaultIconSize = 64;

// The listing read back: icons in global points (y up), each id the index
// of its line among the non-empty lines. A size line sets the size of the
// lines after it; lines that do not read are skipped but keep their index.
std::vector<DesktopIcons::Icon> parseListing(std::string_view listing, double primaryHeight);

// The desktop program that draws icons, and where it keeps their places.
enum class Program {
    none,        // nothing draws desktop icons: there are none to stand on
    pcmanfmQt,   // its desktop items file and settings
    nautilus,    // GIO metadata "nautilus-icon-position"
    caja,        // GIO metadata "caja-icon-position"
    nemo,        // GIO metadata "nemo-icon-position"
    dingExtension,  // GIO metadata "desktop-icon-position"
    xfdesktop,   // items on its grid, at the icon size of its settings
    gridOnly,    // a program whose places we do not read: items on its grid
};
// From one process's command line (its arguments, argv[0] first).
Program programOf(const std::vector<std::string>& argv);
// The first desktop program among the processes under `procRoot` ("/proc").
Program runningProgram(const std::filesystem::path& procRoot);
// The GIO metadata attribute that holds an item's place, for the programs that use one.
std::optional<std::string> metadataKey(Program program);

// pcmanfm-qt's "desktop-items-0.conf": item name to its place ("pos=@Point(x y)").
std::map<std::string, Vec2> pcmanfmQtPlaces(std::string_view itemsFile);
// pcmanfm-qt's "settings.conf": "DesktopIconSize" of its [Desktop] group.
std::optional<double> pcmanfmQtIconSize(std::string_view settingsFile);
// The output of `gio info -a metadata:: PATH...`: file name to the place
// the attribute `key` holds ("x,y").
std::map<std::string, Vec2> gioPlaces(std::string_view gioOutput, std::string_view key);

// A name straight from the desktop folder (or from a file about it) that
// names an item in it: not empty, no "/", not "." or "..", no NUL.
bool isItemName(std::string_view name);
// The item's path inside the desktop folder; none for a name that could
// lead elsewhere.
std::optional<std::filesystem::path> itemPath(const std::filesystem::path& desktop, std::string_view name);

struct Item {
    std::string name;
    // The icon's top-left as the program keeps it; none: never placed.
    std::optional<Vec2> place;
};
// The listing: placed items at their places, the others on the program's
// grid down the columns from the top-left, skipping cells already taken.
// Names a line cannot hold (tabs, line breaks) are left out.
std::string listing(double iconSize, const std::vector<Item>& items, double screenHeight);

// A helper program's end.
struct Run {
    int status = -1;  // exit status; -1 when it could not start or was killed
    std::string out;
    std::string err;
};
// Runs `argv` without a shell and waits for it, at most `seconds`.
Run runProgram(const std::vector<std::string>& argv, double seconds);

// Everything a reading needs to find, each replaceable in tests.
struct Places {
    std::filesystem::path home;
    std::filesystem::path config;    // $XDG_CONFIG_HOME
    std::filesystem::path procRoot;  // "/proc"
    double screenHeight = 0;         // primary screen, points
    // The desktop folder; none: ask `xdg-user-dir DESKTOP`.
    std::optional<std::filesystem::path> desktop;
};
struct Reading {
    std::string listing;
    std::optional<std::string> error;
    std::filesystem::path desktop;  // the folder read; empty when none
};
// The desktop folder from `xdg-user-dir DESKTOP` (its home's "Desktop"
// when the program is missing), the running desktop program, the items and
// their places. No program: an empty listing with its size line only.
Reading readDesktop(const Places& places);

}  // namespace DesktopFolderIcons
