#pragma once
// The icon size each desktop-icon program keeps in its own settings, read
// from the files those settings live in: GSettings through dconf's database
// or the keyfile backend, xfconf's channel files, pcmanfm-qt's profile. All
// pure functions of file text but the one that reads the files.

#include "Sensing/DesktopFolderIcons.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace DesktopIconSize {

// The icon size in points the program shows desktop icons at, from its
// settings under `config` ($XDG_CONFIG_HOME); none when it keeps none that
// can be read (or it has no such setting).
std::optional<double> ofProgram(DesktopFolderIcons::Program program, const std::filesystem::path& config);

// A string value stored under a full key path ("/org/gnome/…/key") in a
// dconf database file (GVDB); none when the file does not hold one there.
std::optional<std::string> dconfString(std::string_view database, std::string_view keyPath);
// A string value in the GSettings keyfile backend's file: group
// "org/gnome/…", key, value in GVariant text ('large').
std::optional<std::string> keyfileString(std::string_view keyfile, std::string_view group, std::string_view key);
// A number property of an xfconf channel file by its path
// ("/desktop-icons/icon-size").
std::optional<double> xfconfNumber(std::string_view channel, std::string_view propertyPath);

}  // namespace DesktopIconSize
