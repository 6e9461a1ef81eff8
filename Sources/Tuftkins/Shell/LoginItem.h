#pragma once
// Starting at login: an XDG autostart entry that runs this very program. The
// switch is on while the entry exists and the desktop has not hidden it.

#include <filesystem>
#include <optional>
#include <string>

class LoginItem {
public:
    // `entry`: the autostart file ($XDG_CONFIG_HOME/autostart/tuftkins.desktop);
    // `program`: the running executable's absolute path.
    LoginItem(std::filesystem::path entry, std::filesystem::path program);

    // The entry is there and does not say "Hidden=true".
    bool enabled() const;
    // Writes the entry (on) or removes it (off); the reason when that failed.
    std::optional<std::string> setEnabled(bool on);

    const std::filesystem::path& entry() const { return entry_; }

    // The entry's whole text for a program; `madeFolder`: the program made
    // the autostart folder, which goes with the entry.
    static std::string entryText(const std::filesystem::path& program, bool madeFolder);
    // One argument as an Exec line holds it: quoted, with the characters the
    // quotes reserve escaped, then written as a desktop entry string value
    // (backslashes doubled) with "%" doubled so it is no field code.
    static std::string execArgument(const std::string& argument);

private:
    std::filesystem::path entry_;
    std::filesystem::path program_;
};
