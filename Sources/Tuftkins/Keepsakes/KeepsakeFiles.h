#pragma once
// Where keepsake pictures go and how they are written: one folder, Tuftkins
// in the user's pictures folder, a minute stamp in the file name, PNG, and a
// copy on the clipboard so the user can paste it at once.

#include <QImage>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace KeepsakeFiles {

// Puts a finished picture on the clipboard.
using CopyPicture = std::function<void(const QImage&)>;

// Where the savers write and what they tell.
struct Shelf {
    // The user's home folder.
    std::filesystem::path home;
    // Seconds since 1970 now.
    std::function<double()> now;
    CopyPicture copy;
};

// Tuftkins in the user's pictures folder ("<home>/Pictures/Tuftkins" unless
// the XDG user folders name another).
std::filesystem::path folder(const std::filesystem::path& home);
// Tuftkins in the user's videos folder ("<home>/Videos/Tuftkins" unless the
// XDG user folders name another).
std::filesystem::path videosFolder(const std::filesystem::path& home);
// The local time of `wall` as "yyyy-MM-dd HH.mm".
std::string minuteStamp(double wall);

// Writes `picture` as a PNG file, whole or not at all; false on any failure.
bool writePNG(const QImage& picture, const std::filesystem::path& file);

// `wanted` when nothing is there or `isOurs` knows the plain file there as
// one the program made; else the first such "<stem> (2)<ext>", "<stem>
// (3)<ext>" ... A file the program did not make is never replaced. None when
// 99 names are taken.
std::optional<std::filesystem::path> ourOrFreeName(const std::filesystem::path& wanted,
                                                   const std::function<bool(const std::filesystem::path&)>& isOurs);

// Writes `picture` as PNG under the keepsake folder with `fileName`,
// replacing a keepsake of that name (one that carries the keepsake mark) and
// taking the next free name beside any other file, then copies it to the
// clipboard. Nothing painted: no folder is made and nothing is written. Any
// failure: none, and the clipboard keeps what it held.
std::optional<std::filesystem::path> save(const std::optional<QImage>& picture, const Shelf& shelf,
                                          const std::string& fileName);

// The user's folder of that XDG kind ("PICTURES", "VIDEOS") as
// "user-dirs.dirs" in `configHome` sets it, else `fallback` under `home`.
std::filesystem::path userFolder(const std::filesystem::path& home, const std::filesystem::path& configHome,
                                 const std::string& kind, const std::string& fallback);
// The same with the configuration folder of this session: $XDG_CONFIG_HOME
// when it is an absolute path, else "<home>/.config".
std::filesystem::path userFolder(const std::filesystem::path& home, const std::string& kind,
                                 const std::string& fallback);
// The folder of that kind in the text of a "user-dirs.dirs" file: the last
// line `XDG_<KIND>_DIR="..."` whose value is "$HOME/..." (under `home`) or an
// absolute path; none when there is none or it names the home folder itself
// (the folder is turned off).
std::optional<std::filesystem::path> userDirsEntry(std::string_view file, std::string_view kind,
                                                   const std::filesystem::path& home);

// The system clipboard, for the application.
void copyToClipboard(const QImage& picture);

// Shows a written keepsake in the user's file manager, selected when the
// file manager offers that over D-Bus; else its folder opens.
void revealInFileManager(const std::filesystem::path& file);

}  // namespace KeepsakeFiles
