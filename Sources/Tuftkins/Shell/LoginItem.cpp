#include "Shell/LoginItem.h"

#include "Sensing/KeyFileText.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "Hidden=true" in the main group: the desktop's own way of switching an
// autostart entry off without deleting it.
bool hiddenEntry(const std::string& text)
{
    bool hidden = false;
    KeyFileText::forEachEntry(text, [&](std::string_view group, std::string_view key, std::string_view value) {
        if (group == "Desktop Entry" && key == "Hidden")
            hidden = value == "true";
    });
    return hidden;
}

// The key an entry carries when the program made the autostart folder for
// it: switching off (or the uninstall) then takes the folder too, once empty.
constexpr std::string_view madeFolderLine = "X-Tuftkins-Made-Folder=true";

std::string fileText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool saysItMadeTheFolder(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line == madeFolderLine)
            return true;
    return false;
}

std::string loginFailure(const std::string& what, const fs::path& path, const std::string& reason)
{
    return "Could not " + what + " " + path.string() + ": " + reason;
}

}  // namespace

LoginItem::LoginItem(fs::path entry, fs::path program) : entry_(std::move(entry)), program_(std::move(program)) {}

bool LoginItem::enabled() const
{
    return std::ifstream(entry_).good() && !hiddenEntry(fileText(entry_));
}

std::string LoginItem::execArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (const char c : quoted) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '%': out += "%%"; break;
        default: out += c;
        }
    }
    return out;
}

std::string LoginItem::entryText(const fs::path& program, bool madeFolder)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tuftkins\n"
           "Comment=Pixel-art creatures that live on your desktop\n"
           "Exec=" +
           execArgument(program.string()) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n" +
           (madeFolder ? std::string(madeFolderLine) + "\n" : std::string());
}

std::optional<std::string> LoginItem::setEnabled(bool on)
{
    std::error_code error;
    const bool madeFolder = saysItMadeTheFolder(fileText(entry_));
    if (!on) {
        fs::remove(entry_, error);
        if (error)
            return loginFailure("remove", entry_, error.message());
        // Only an empty folder goes; one holding other entries stays.
        if (madeFolder)
            fs::remove(entry_.parent_path(), error);
        return std::nullopt;
    }
    const bool created = fs::create_directories(entry_.parent_path(), error);
    if (error)
        return loginFailure("create", entry_.parent_path(), error.message());
    // Written beside the entry and renamed over it, so a session starting
    // meanwhile never reads half an entry.
    const fs::path temporary = entry_.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return loginFailure("write", entry_, std::strerror(errno));
        out << entryText(program_, madeFolder || created);
        out.flush();
        if (!out) {
            const std::string reason = std::strerror(errno);
            out.close();
            fs::remove(temporary, error);
            return loginFailure("write", entry_, reason);
        }
    }
    fs::rename(temporary, entry_, error);
    if (error) {
        const std::string reason = error.message();
        fs::remove(temporary, error);
        return loginFailure("write", entry_, reason);
    }
    return std::nullopt;
}
