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

// The program the main group's Exec line starts: its first argument, with
// the entry format's string escapes and the Exec quoting undone.
std::optional<std::string> execProgram(const std::string& text)
{
    std::optional<std::string> exec;
    KeyFileText::forEachEntry(text, [&](std::string_view group, std::string_view key, std::string_view value) {
        if (group == "Desktop Entry" && key == "Exec")
            exec = std::string(value);
    });
    if (!exec)
        return std::nullopt;
    std::string unescaped;
    for (std::size_t i = 0; i < exec->size(); ++i) {
        const char c = (*exec)[i];
        if (c != '\\' || i + 1 == exec->size()) {
            unescaped += c;
            continue;
        }
        const char next = (*exec)[++i];
        unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    std::string program;
    std::size_t i = 0;
    if (!unescaped.empty() && unescaped[0] == '"') {
        for (i = 1; i < unescaped.size() && unescaped[i] != '"'; ++i) {
            if (unescaped[i] == '\\' && i + 1 < unescaped.size())
                ++i;
            program += unescaped[i];
        }
        if (i == unescaped.size())
            return std::nullopt;  // no closing quote
    } else {
        program = unescaped.substr(0, unescaped.find(' '));
    }
    std::string out;
    for (std::size_t k = 0; k < program.size(); ++k) {
        out += program[k];
        if (program[k] == '%' && k + 1 < program.size() && program[k + 1] == '%')
            ++k;
    }
    return out;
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
    if (!std::ifstream(entry_).good())
        return false;
    const std::string text = fileText(entry_);
    if (hiddenEntry(text))
        return false;
    // An entry of another build (a source tree's, an older install's) starts
    // that one, not this program: ticking it would say the wrong thing.
    const auto program = execProgram(text);
    if (!program)
        return false;
    if (*program == program_.string())
        return true;
    std::error_code error;
    return fs::equivalent(*program, program_, error) && !error;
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
