#pragma once
// The village web page: a small static site the user can publish, with the
// village snapshot, tiles of the village's totals and the species living on
// the desktop. It names no project and shows nothing from the sessions.

#include "SpriteLibrary.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class World;

namespace VillagePage {

// The file that marks a folder as one this page was written into; only such
// a folder, an empty one or a new one is written.
constexpr const char* markerFile = ".tuftkins-village-page";

struct Stats {
    std::int64_t tasks = 0;
    std::int64_t trees = 0;
    std::int64_t buildings = 0;
    std::int64_t edits = 0;
    std::int64_t gems = 0;
    std::int64_t mossMinutes = 0;
    std::int64_t sessions = 0;
    // With the village off the page is titled for the troupe and speaks of
    // no village, houses or digging.
    bool villageOn = true;
};

struct Resident {
    std::string name;
    std::string element;
    std::string file;  // "img/<id>.png"
};

Stats stats(const World& world);
// The page's HTML; `updated` is the time of writing (seconds since 1970).
std::string page(const Stats& stats, const std::vector<Resident>& residents, double updated);
// Writes "village.png", "img/<id>.png" of every resident species and
// "index.html" into `folder`: the index file, none on the first failure
// (files written before it stay). No snapshot (no screen): none.
std::optional<std::filesystem::path> write(const std::filesystem::path& folder, const World& world,
                                           const SpriteLibrary::SpeciesByID& species, double now);

// The folder a request names: `asked` with a leading "~" made the home
// folder, or "Pictures/Tuftkins/Village Page" in it when empty. None unless
// it lies inside `home` (whole path components, links and ".." resolved)
// and is new, empty or marked as an earlier page's.
std::optional<std::filesystem::path> pageFolder(const std::string& asked, const std::filesystem::path& home);
// Whether a species id can name a file of its own in "img/".
bool plainFileName(const std::string& id);

}  // namespace VillagePage
