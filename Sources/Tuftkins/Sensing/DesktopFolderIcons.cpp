#include "Sensing/DesktopFolderIcons.h"

#include "Sensing/DesktopIconSize.h"
#include "Sensing/KeyFileText.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace DesktopFolderIcons {

namespace {

using KeyFileText::splitKeepingEmpty;
using KeyFileText::trimmed;

// The whole field as a finite decimal number.
std::optional<double> decimal(std::string_view field)
{
    if (field.empty())
        return std::nullopt;
    double value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string number(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string baseName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool hasArgument(const std::vector<std::string>& argv, std::string_view wanted)
{
    return std::any_of(argv.begin() + (argv.empty() ? 0 : 1), argv.end(),
                       [wanted](const std::string& a) { return a == wanted; });
}

// QSettings writes group names with "/" as "\", the letters, digits and
// "_-." as they are, other Latin-1 characters as %XX and the rest as %UXXXX
// (UTF-16 units).
std::string settingsGroupName(std::string_view escaped)
{
    QString name;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char ch = escaped[i];
        const auto hex = [&](std::size_t from, std::size_t digits) -> std::optional<unsigned> {
            if (from + digits > escaped.size())
                return std::nullopt;
            unsigned value = 0;
            const auto [stop, error] = std::from_chars(escaped.data() + from, escaped.data() + from + digits, value, 16);
            if (error != std::errc() || stop != escaped.data() + from + digits)
                return std::nullopt;
            return value;
        };
        if (ch == '\\') {
            name += QLatin1Char('/');
        } else if (ch == '%' && i + 1 < escaped.size() && escaped[i + 1] == 'U') {
            if (const auto unit = hex(i + 2, 4)) {
                name += QChar(static_cast<char16_t>(*unit));
                i += 5;
            } else {
                name += QLatin1Char('%');
            }
        } else if (ch == '%') {
            if (const auto code = hex(i + 1, 2)) {
                name += QChar(static_cast<char16_t>(*code));
                i += 2;
            } else {
                name += QLatin1Char('%');
            }
        } else {
            name += QChar::fromLatin1(ch);
        }
    }
    return name.toStdString();
}

// "@Point(x y)", as QSettings stores a QPoint.
std::optional<Vec2> settingsPoint(std::string_view value)
{
    constexpr std::string_view head = "@Point(";
    value = trimmed(value);
    if (value.substr(0, head.size()) != head || value.empty() || value.back() != ')')
        return std::nullopt;
    const auto inner = value.substr(head.size(), value.size() - head.size() - 1);
    const auto parts = splitKeepingEmpty(inner, ' ');
    if (parts.size() != 2)
        return std::nullopt;
    const auto x = decimal(parts[0]);
    const auto y = decimal(parts[1]);
    if (!x || !y)
        return std::nullopt;
    return Vec2{*x, *y};
}

// Every line of an INI text with its group as QSettings wrote it (escapes
// decoded): (group, key, value).
template <class Visit>
void forEachSetting(std::string_view text, Visit visit)
{
    KeyFileText::forEachEntry(text, [&](std::string_view group, std::string_view key, std::string_view value) {
        visit(settingsGroupName(group), key, value);
    });
}

}  // namespace

std::vector<DesktopIcons::Icon> parseListing(std::string_view listing, double primaryHeight)
{
    std::vector<DesktopIcons::Icon> icons;
    double size = defaultIconSize;
    std::int64_t index = 0;
    for (std::string_view line : splitKeepingEmpty(listing, '\n')) {
        if (line.empty())
            continue;
        const std::int64_t k = index++;
        const auto fields = splitKeepingEmpty(line, '\t');
        if (fields[0] == "size" && fields.size() >= 2) {
            size = decimal(fields[1]).value_or(defaultIconSize);
            continue;
        }
        if (fields.size() < 3)
            continue;
        const auto x = decimal(fields[1]);
        const auto y = decimal(fields[2]);
        if (!x || !y)
            continue;
        icons.push_back({std::string(fields[0]), Rect{*x - size / 2, (primaryHeight - *y) - size / 2, size, size}, k});
    }
    return icons;
}

Program programOf(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return Program::none;
    const std::string program = baseName(argv[0]);
    if (program == "pcmanfm-qt")
        return hasArgument(argv, "--desktop") ? Program::pcmanfmQt : Program::none;
    if (program == "nautilus-desktop" || (program == "nautilus" && hasArgument(argv, "--force-desktop")))
        return Program::nautilus;
    if (program == "caja")
        return hasArgument(argv, "--no-desktop") ? Program::none : Program::caja;
    if (program == "nemo-desktop")
        return Program::nemo;
    // The GNOME Shell extension runs its desktop as a gjs program of its own.
    if (std::any_of(argv.begin(), argv.end(), [](const std::string& a) {
            return a.find("ding@rastersoft.com") != std::string::npos;
        }))
        return Program::dingExtension;
    if (program == "xfdesktop")
        return Program::xfdesktop;
    if ((program == "pcmanfm" || program == "spacefm") && hasArgument(argv, "--desktop"))
        return Program::gridOnly;
    return Program::none;
}

Program runningProgram(const std::filesystem::path& procRoot)
{
    std::vector<long> pids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(procRoot, error)) {
        const std::string name = entry.path().filename().string();
        long pid = 0;
        const auto [stop, bad] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (bad == std::errc() && stop == name.data() + name.size())
            pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    for (const long pid : pids) {
        const std::string raw = fileText(procRoot / std::to_string(pid) / "cmdline");
        if (raw.empty())
            continue;
        std::vector<std::string> argv;
        for (std::string_view arg : splitKeepingEmpty(raw, '\0'))
            argv.emplace_back(arg);
        if (!argv.empty() && argv.back().empty())
            argv.pop_back();
        if (const Program program = programOf(argv); program != Program::none)
            return program;
    }
    return Program::none;
}

std::optional<std::string> metadataKey(Program program)
{
    switch (program) {
    case Program::nautilus:
        return "nautilus-icon-position";
    case Program::caja:
        return "caja-icon-position";
    case Program::nemo:
        return "nemo-icon-position";
    case Program::dingExtension:
        return "desktop-icon-position";
    case Program::none:
    case Program::pcmanfmQt:
    case Program::xfdesktop:
    case Program::gridOnly:
        break;
    }
    return std::nullopt;
}

std::map<std::string, Vec2> pcmanfmQtPlaces(std::string_view itemsFile)
{
    std::map<std::string, Vec2> places;
    forEachSetting(itemsFile, [&](const std::string& group, std::string_view key, std::string_view value) {
        if (key != "pos" || !isItemName(group))
            return;
        if (const auto point = settingsPoint(value))
            places[group] = *point;
    });
    return places;
}

std::optional<double> pcmanfmQtIconSize(std::string_view settingsFile)
{
    std::optional<double> size;
    forEachSetting(settingsFile, [&](const std::string& group, std::string_view key, std::string_view value) {
        if (group == "Desktop" && key == "DesktopIconSize")
            if (const auto n = decimal(value); n && *n >= 8 && *n <= 512)
                size = *n;
    });
    return size;
}

std::map<std::string, Vec2> gioPlaces(std::string_view gioOutput, std::string_view key)
{
    std::map<std::string, Vec2> places;
    const std::string attribute = "metadata::" + std::string(key) + ":";
    std::optional<std::string> current;
    for (std::string_view line : splitKeepingEmpty(gioOutput, '\n')) {
        if (line.substr(0, 4) == "uri:") {
            current.reset();
        } else if (line.substr(0, 11) == "local path:") {
            const std::string name = baseName(trimmed(line.substr(11)));
            current = isItemName(name) ? std::optional<std::string>(name) : std::nullopt;
        } else if (current) {
            const std::string_view item = trimmed(line);
            if (item.substr(0, attribute.size()) != attribute)
                continue;
            const auto parts = splitKeepingEmpty(trimmed(item.substr(attribute.size())), ',');
            if (parts.size() != 2)
                continue;
            const auto x = decimal(trimmed(parts[0]));
            const auto y = decimal(trimmed(parts[1]));
            if (x && y)
                places[*current] = Vec2{*x, *y};
        }
    }
    return places;
}

bool isItemName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> itemPath(const std::filesystem::path& desktop, std::string_view name)
{
    if (desktop.empty() || !isItemName(name))
        return std::nullopt;
    return desktop / std::filesystem::path(std::string(name));
}

std::string listing(double iconSize, const std::vector<Item>& items, double screenHeight)
{
    // The grid of the desktop programs: a cell holds the icon and its label
    // below it, the columns fill from the top-left.
    constexpr double margin = 8;
    const double cellW = iconSize + 32;
    const double cellH = iconSize + 40;
    const auto rows = static_cast<long>(std::max(1.0, std::floor((screenHeight - margin) / cellH)));
    const auto cellOf = [&](Vec2 centre) {
        const long column = static_cast<long>(std::floor((centre.x - margin) / cellW));
        const long row = static_cast<long>(std::floor((centre.y - margin) / cellH));
        return std::pair<long, long>{column, row};
    };

    std::vector<std::pair<std::string, Vec2>> lines;
    std::set<std::pair<long, long>> taken;
    for (const Item& item : items)
        if (item.place) {
            const Vec2 centre{item.place->x + iconSize / 2, item.place->y + iconSize / 2};
            taken.insert(cellOf(centre));
        }
    long next = 0;
    for (const Item& item : items) {
        if (item.name.find_first_of("\t\n\r") != std::string::npos || !isItemName(item.name))
            continue;
        Vec2 centre;
        if (item.place) {
            centre = {item.place->x + iconSize / 2, item.place->y + iconSize / 2};
        } else {
            std::pair<long, long> cell;
            do {
                cell = {next / rows, next % rows};
                ++next;
            } while (taken.count(cell));
            taken.insert(cell);
            centre = {margin + static_cast<double>(cell.first) * cellW + cellW / 2,
                      margin + static_cast<double>(cell.second) * cellH + iconSize / 2};
        }
        lines.emplace_back(item.name, centre);
    }

    std::string text = "size\t" + number(iconSize) + "\n";
    for (const auto& [name, centre] : lines)
        text += name + "\t" + number(centre.x) + "\t" + number(centre.y) + "\n";
    return text;
}

Run runProgram(const std::vector<std::string>& argv, double seconds)
{
    Run run;
    if (argv.empty())
        return run;
    QStringList arguments;
    for (std::size_t i = 1; i < argv.size(); ++i)
        arguments << QString::fromStdString(argv[i]);
    QProcess process;
    process.start(QString::fromStdString(argv[0]), arguments);
    if (!process.waitForStarted(static_cast<int>(seconds * 1000))) {
        run.err = process.errorString().toStdString();
        return run;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(static_cast<int>(seconds * 1000))) {
        process.kill();
        process.waitForFinished(1000);
        run.err = argv[0] + " did not answer";
        return run;
    }
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

namespace {

std::filesystem::path desktopFolder(const std::filesystem::path& home)
{
    const Run asked = runProgram({"xdg-user-dir", "DESKTOP"}, 5);
    const std::string_view answer = trimmed(asked.out);
    if (asked.status == 0 && !answer.empty() && answer.front() == '/' && answer.find('\n') == std::string_view::npos)
        return std::filesystem::path(std::string(answer));
    return home / "Desktop";
}

}  // namespace

Reading readDesktop(const Places& places)
{
    Reading reading;
    const Program program = runningProgram(places.procRoot);
    if (program == Program::none) {
        reading.listing = "size\t" + number(defaultIconSize) + "\n";
        return reading;
    }
    const std::filesystem::path desktop = places.desktop ? *places.desktop : desktopFolder(places.home);
    std::error_code error;
    if (!std::filesystem::is_directory(desktop, error)) {
        reading.error = "No desktop folder at " + desktop.string();
        return reading;
    }
    reading.desktop = desktop;

    std::vector<Item> items;
    for (const auto& entry : std::filesystem::directory_iterator(desktop, error)) {
        const std::string name = entry.path().filename().string();
        // Hidden files do not show on the desktop.
        if (isItemName(name) && name.front() != '.')
            items.push_back({name, std::nullopt});
    }
    if (error) {
        reading.error = "Cannot read the desktop folder " + desktop.string() + ": " + error.message();
        return reading;
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });

    const double size = DesktopIconSize::ofProgram(program, places.config).value_or(defaultIconSize);
    std::map<std::string, Vec2> placed;
    if (program == Program::pcmanfmQt) {
        placed = pcmanfmQtPlaces(fileText(places.config / "pcmanfm-qt" / "default" / "desktop-items-0.conf"));
    } else if (const auto key = metadataKey(program)) {
        // One gio run answers for many files; its blocks come in their order.
        constexpr std::size_t perRun = 100;
        for (std::size_t from = 0; from < items.size(); from += perRun) {
            std::vector<std::string> argv{"gio", "info", "-a", "metadata::" + *key};
            for (std::size_t i = from; i < std::min(items.size(), from + perRun); ++i)
                argv.push_back((desktop / items[i].name).string());
            const Run answer = runProgram(argv, 10);
            for (auto& [name, place] : gioPlaces(answer.out, *key))
                placed[name] = place;
        }
    }
    for (Item& item : items)
        if (const auto found = placed.find(item.name); found != placed.end())
            item.place = found->second;
    reading.listing = listing(size, items, places.screenHeight);
    return reading;
}

}  // namespace DesktopFolderIcons
