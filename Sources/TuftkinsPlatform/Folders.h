#pragma once
// The XDG base folders this application uses.

#include <filesystem>
#include <functional>
#include <optional>

struct Folders {
    std::filesystem::path config;  // $XDG_CONFIG_HOME, else ~/.config
    std::filesystem::path data;    // $XDG_DATA_HOME, else ~/.local/share

    // The settings file: <config>/tuftkins/defaults.json.
    std::filesystem::path defaultsFile() const { return config / "tuftkins" / "defaults.json"; }
    // The application's own data folder: <data>/Tuftkins.
    std::filesystem::path support() const { return data / "Tuftkins"; }

    // From the process environment; nothing when neither an XDG variable nor
    // HOME gives a folder.
    static std::optional<Folders> fromEnvironment();
    // From a lookup of environment variables (null when unset). Relative XDG
    // values are ignored, as the XDG rules ask.
    static std::optional<Folders> from(const std::function<const char*(const char*)>& env);
};
