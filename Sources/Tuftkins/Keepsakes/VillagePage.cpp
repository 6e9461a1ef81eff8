#include "Keepsakes/VillagePage.h"

#include "Biome.h"
#include "DayText.h"
#include "Engine/World.h"
#include "Keepsakes/KeepsakeFiles.h"
#include "Keepsakes/PageText.h"
#include "Keepsakes/Snapshot.h"
#include "QtImage.h"

#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <set>
#include <system_error>

namespace VillagePage {
namespace {

namespace fs = std::filesystem;

std::string grouped(std::int64_t count) { return QLocale().toString(static_cast<qlonglong>(count)).toStdString(); }

bool writeText(const std::string& text, const fs::path& file)
{
    QSaveFile out(QString::fromStdString(file.string()));
    return out.open(QIODevice::WriteOnly) &&
           out.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
           out.commit();
}

// `path` with every link, "." and ".." resolved as far as it exists.
std::optional<fs::path> resolved(const fs::path& path)
{
    std::error_code error;
    fs::path out = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return std::nullopt;
    return out;
}

bool inside(const fs::path& path, const fs::path& folder)
{
    auto part = path.begin();
    for (const auto& piece : folder) {
        if (part == path.end() || *part != piece)
            return false;
        ++part;
    }
    return true;
}

constexpr const char* styleSheet = R"(  <style>
    :root { --bg: #f6f1e7; --card: #fffaf0; --ink: #1f2438; --soft: #5d6378; --line: #e4dccb; --accent: #4e8b3a; }
    @media (prefers-color-scheme: dark) {
      :root { --bg: #14161f; --card: #1d2030; --ink: #eef0f7; --soft: #a3a9bd; --line: #2c3045; --accent: #8bd66a; }
    }
    * { box-sizing: border-box; }
    body { margin: 0; background: var(--bg); color: var(--ink); font: 16px/1.5 -apple-system, BlinkMacSystemFont, "Segoe UI", system-ui, sans-serif; }
    main { max-width: 1040px; margin: 0 auto; padding: 32px 16px 56px; }
    h1 { font-size: clamp(28px, 5vw, 44px); line-height: 1.1; margin: 0 0 6px; letter-spacing: -0.02em; }
    .lede { color: var(--soft); font-size: 18px; margin: 0 0 22px; }
    .postcard { width: 100%; height: auto; display: block; border-radius: 14px; border: 1px solid var(--line); image-rendering: pixelated; }
    .tiles { display: grid; grid-template-columns: repeat(auto-fit, minmax(150px, 1fr)); gap: 12px; margin: 22px 0 34px; }
    .tile { background: var(--card); border: 1px solid var(--line); border-radius: 12px; padding: 14px 16px; }
    .tile b { display: block; font-size: 30px; font-variant-numeric: tabular-nums; line-height: 1.1; }
    .tile span { display: block; font-weight: 600; }
    .tile small { color: var(--soft); font-size: 13px; }
    h2 { font-size: 20px; margin: 0 0 12px; }
    ul { list-style: none; padding: 0; margin: 0 0 34px; display: flex; flex-wrap: wrap; gap: 12px; }
    li { background: var(--card); border: 1px solid var(--line); border-radius: 12px; padding: 10px 14px 12px; text-align: center; min-width: 120px; }
    li img { display: block; margin: 0 auto 4px; image-rendering: pixelated; }
    li span { display: block; color: var(--soft); font-size: 13px; text-transform: capitalize; }
    footer { color: var(--soft); font-size: 14px; border-top: 1px solid var(--line); padding-top: 16px; }
    footer a { color: var(--accent); }
  </style>
)";

}  // namespace

Stats stats(const World& world)
{
    Stats out;
    out.villageOn = world.villageOn;
    const Grove& grove = *world.grove;
    out.tasks = grove.tasks;
    out.trees = static_cast<std::int64_t>(world.bonsaiBook.trees.size());
    for (const House& house : grove.village)
        if (Biome::fromRawValue(house.biome)) {
            if (world.villageOn)
                ++out.buildings;
            out.edits += house.blocks;
        }
    for (const Bonsai& tree : world.bonsaiBook.trees) {
        out.edits += tree.edits();
        out.sessions += tree.sessions;
    }
    for (const auto& [kind, count] : grove.gems)
        out.gems += count;
    out.mossMinutes = static_cast<std::int64_t>(world.mossMinutes);
    return out;
}

std::string page(const Stats& stats, const std::vector<Resident>& residents, double updated)
{
    const std::string title = stats.villageOn ? "My Tuftkins village" : "My Tuftkins";
    const std::string summary = std::string(stats.villageOn ? "A village grown by Claude Code sessions: "
                                                            : "What my Tuftkins grew with Claude Code sessions: ") +
                                grouped(stats.tasks) + " tasks, " + grouped(stats.edits) + " file edits, " +
                                std::to_string(stats.trees) + " project trees.";
    struct Tile {
        std::int64_t value;
        const char* singular;
        const char* plural;
        const char* note;
    };
    const Tile tiles[] = {
        {stats.tasks, "Claude task", "Claude tasks", "each one grew the grove"},
        {stats.sessions, "session", "sessions", "every session adds a branch"},
        {stats.edits, "file edit", "file edits",
         stats.villageOn ? "a block placed for each" : "a leaf on a tree for each"},
        {stats.trees, "project tree", "project trees", "one bonsai per project"},
        {stats.buildings, "building", "buildings", "built a block at a time"},
        {stats.gems, "gem", "gems", stats.villageOn ? "dug up or found on treasure runs" : "found on treasure runs"},
        {stats.mossMinutes, "minute of moss", "minutes of moss", "the desktop grows over while Claude works"},
    };
    std::string tileText;
    for (const Tile& tile : tiles) {
        if (tile.value < 1)
            continue;
        if (!tileText.empty())
            tileText += "\n    ";
        tileText += "<div class=\"tile\"><b>" + grouped(tile.value) + "</b><span>" +
                    (tile.value == 1 ? tile.singular : tile.plural) + "</span><small>" + tile.note +
                    "</small></div>";
    }
    std::string residentText;
    for (const Resident& resident : residents) {
        if (!residentText.empty())
            residentText += "\n      ";
        residentText += "<li><img src=\"" + PageText::attributeEscaped(resident.file) + "\" alt=\"\" width=\"96\" height=\"96\"><b>" +
                        PageText::attributeEscaped(resident.name) + "</b><span>" + PageText::attributeEscaped(resident.element) + "</span></li>";
    }
    std::string html;
    html += "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>" + title + "</title>\n";
    html += "<meta name=\"description\" content=\"" + PageText::attributeEscaped(summary) + "\">\n";
    html += "<meta property=\"og:title\" content=\"" + title + "\">\n";
    html += "<meta property=\"og:description\" content=\"" + PageText::attributeEscaped(summary) + "\">\n";
    html += "<meta property=\"og:image\" content=\"village.png\">\n";
    html += "<meta name=\"twitter:card\" content=\"summary_large_image\">\n";
    html += styleSheet;
    html += "</head>\n<body>\n<main>\n";
    html += "  <h1>" + title + "</h1>\n";
    html += stats.villageOn
                ? "  <p class=\"lede\">Tuftkins are little spirits that live on my computer's desktop. Every time "
                  "Claude Code works on one of my projects, they build: a little hut hangs beside the terminal "
                  "Claude works in, its tree grows with every session, and they garden the moss while it works. "
                  "This is what they've made so far.</p>\n"
                : "  <p class=\"lede\">Tuftkins are little spirits that live on my computer's desktop. Every time "
                  "Claude Code works on one of my projects, one works on a shelf beside the terminal Claude works "
                  "in, the project's tree grows with every session, and they garden the moss while it works. This "
                  "is what they've grown so far.</p>\n";
    html += "  <img class=\"postcard\" src=\"village.png\" alt=\"A pixel-art scene: a little house and hammock "
            "hanging from the top, a plant in the corner, project bonsai trees on brackets and the Tuftkins out "
            "front\" width=\"1600\" height=\"660\">\n";
    html += "  <div class=\"tiles\">\n    " + tileText + "\n  </div>\n";
    html += "  <h2>Who lives here</h2>\n  <ul>\n      " + residentText + "\n  </ul>\n";
    html += "  <footer>Updated " + PageText::attributeEscaped(longDateText(updated)) +
            ". A snapshot, not a live feed: no project names or anything from the sessions themselves are on "
            "this page.</footer>\n";
    html += "</main>\n</body>\n</html>\n";
    return html;
}

bool plainFileName(const std::string& id)
{
    if (id.empty() || id == "." || id == "..")
        return false;
    return std::none_of(id.begin(), id.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

std::optional<fs::path> pageFolder(const std::string& asked, const fs::path& home)
{
    if (home.empty())
        return std::nullopt;
    fs::path wanted;
    if (asked.empty())
        wanted = KeepsakeFiles::folder(home) / "Village Page";
    else if (asked == "~")
        wanted = home;
    else if (asked.rfind("~/", 0) == 0)
        wanted = home / asked.substr(2);
    else
        wanted = asked;
    const auto folder = resolved(wanted);
    const auto resolvedHome = resolved(home);
    if (!folder || !resolvedHome || !inside(*folder, *resolvedHome))
        return std::nullopt;
    std::error_code error;
    if (fs::exists(*folder, error)) {
        if (!fs::is_directory(*folder, error))
            return std::nullopt;
        // Someone else's folder is never filled with the page's files.
        const bool empty = fs::is_empty(*folder, error);
        if (error || (!empty && !fs::exists(*folder / markerFile, error)))
            return std::nullopt;
    }
    return folder;
}

std::optional<fs::path> write(const fs::path& folder, const World& world, const SpriteLibrary::SpeciesByID& species,
                              double now)
{
    const auto snapshot = VillageSnapshot::render(world, species);
    if (!snapshot)
        return std::nullopt;
    std::error_code error;
    fs::create_directories(folder / "img", error);
    if (error)
        return std::nullopt;
    if (!writeText("Written by Tuftkins: the village page may replace the files here.\n", folder / markerFile))
        return std::nullopt;
    if (!KeepsakeFiles::writePNG(*snapshot, folder / "village.png"))
        return std::nullopt;
    std::set<std::string> ids;
    for (const auto& creature : world.creatures)
        ids.insert(creature->species.id);
    std::vector<Resident> residents;
    for (const std::string& id : ids) {
        const auto found = species.find(id);
        if (!plainFileName(id) || found == species.end() || found->second.frames.empty() ||
            !found->second.frames.front())
            continue;
        const std::string file = "img/" + id + ".png";
        if (!KeepsakeFiles::writePNG(toQImage(*found->second.frames.front()), folder / file))
            return std::nullopt;
        residents.push_back({found->second.info.name, found->second.info.element, file});
    }
    const fs::path index = folder / "index.html";
    if (!writeText(page(stats(world), residents, now), index))
        return std::nullopt;
    return index;
}

}  // namespace VillagePage
