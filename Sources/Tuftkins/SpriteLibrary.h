#pragma once
// Species packs: one folder per species holding "sheet.json" (frame rectangles,
// durations and animation tags), the sheet image and an optional
// "species.json". The loader reads the built-in packs, then the user's, into
// the model's SpeciesInfo plus the cut frame images.

#include "Image.h"
#include "Engine/Species.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LoadedSpecies {
    SpeciesInfo info;
    // Entry i is the picture of sheet frame i in info's animations and masks.
    std::vector<std::shared_ptr<const Image>> frames;
};

namespace SpriteLibrary {

// Why a pack was skipped; `description` is also its printed form.
struct LoadError {
    std::string description;
    bool operator==(const LoadError&) const = default;
};

using SpeciesByID = std::map<std::string, LoadedSpecies>;
// Receives one finished log line, without a line break.
using LogSink = std::function<void(const std::string& line)>;

// Where packs are read from, built-in first; a missing folder is passed over.
struct SearchFolders {
    std::optional<std::filesystem::path> builtIn;
    std::optional<std::filesystem::path> user;
    bool operator==(const SearchFolders&) const = default;
};

// Every pack that loads, keyed by species id, from the built-in folder and the
// user's folder; skipped packs are logged to standard error. Never fails.
SpeciesByID loadAll();
// The same with the folders and the log given; a pack read later replaces an
// earlier one with the same id.
SpeciesByID loadAll(const SearchFolders& folders, const LogSink& log);

// The folders loadAll() uses, found from this process's executable and environment.
SearchFolders defaultSearchFolders();

// The built-in packs for the running executable (see the overload).
std::optional<std::filesystem::path> builtInFolder();
// The built-in packs for an executable at `executable`: the installed
// <prefix>/share/tuftkins/Species beside <prefix>/bin, else, in a build tree,
// the Species folder of the nearest ancestor that is the repository root
// (holds Species/ and CMakeLists.txt) or that is a CMake build folder whose
// source is such a root.
std::optional<std::filesystem::path> builtInFolder(const std::filesystem::path& executable);

// $XDG_DATA_HOME/Tuftkins/Species, else ~/.local/share/Tuftkins/Species.
std::optional<std::filesystem::path> userFolder();
// The same from given values of XDG_DATA_HOME and HOME (null when unset).
std::optional<std::filesystem::path> userFolder(const char* xdgDataHome, const char* home);

// One pack: nothing when `folder` holds no "sheet.json", else the species.
// Throws LoadError when the pack cannot be used.
std::optional<LoadedSpecies> load(const std::filesystem::path& folder);

// One entry per pixel, top row first: true where alpha is at least 25 of 255;
// the mask is as wide as the image.
SpeciesInfo::Mask alphaMask(const Image& image);

// The decimal number at the end of a frame name: the last run of numeric
// characters, 0 when there is none or it is not a plain 0-9 integer that fits.
std::int64_t num(std::string_view frameName);

}  // namespace SpriteLibrary
