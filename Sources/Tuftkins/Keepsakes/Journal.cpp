#include "Keepsakes/Journal.h"

#include "Biome.h"
#include "BonsaiArt.h"
#include "DayText.h"
#include "Engine/World.h"
#include "Keepsakes/PageText.h"
#include "Keepsakes/Snapshot.h"
#include "QtImage.h"
#include "Renderers/Bonsai/BonsaiFX.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstdio>

namespace Journal {
namespace {

using PageText::counted;
using PageText::escaped;

constexpr const char* head =
    "<!doctype html><html lang=en><head><meta charset=utf-8><meta name=viewport "
    "content=\"width=device-width,initial-scale=1\">\n<title>Garden journal</title>\n<style>\n"
    ":root{--bg:#0f1220;--card:#181c2e;--ink:#eef1f8;--muted:#9aa3bd;--accent:#8fd67a;color-scheme:dark}\n"
    "body{margin:0;background:var(--bg);color:var(--ink);font:15px/1.55 -apple-system,system-ui,sans-serif;"
    "padding:28px 20px 60px}\n"
    "main{max-width:1040px;margin:0 auto}\n"
    "h1{font-size:30px;margin:0 0 4px}\n"
    "h2{font-size:18px;margin:34px 0 12px;color:var(--accent)}\n"
    "h3{margin:8px 0 2px;font-size:16px}\n"
    ".muted{color:var(--muted)}\n"
    ".card img{width:100%;height:auto;border-radius:14px;display:block;image-rendering:pixelated}\n"
    ".stats{display:flex;flex-wrap:wrap;gap:10px;margin:14px 0}\n"
    ".stat{background:var(--card);border-radius:12px;padding:10px 14px;min-width:120px}\n"
    ".stat b{display:block;font-size:22px}\n"
    ".trees{display:grid;grid-template-columns:repeat(auto-fill,minmax(300px,1fr));gap:14px}\n"
    ".tree{background:var(--card);border-radius:14px;padding:14px;display:flex;flex-direction:column;"
    "align-items:flex-start}\n"
    ".tree img{image-rendering:pixelated;max-width:100%;height:auto;align-self:center;margin:4px 0 8px}\n"
    ".tree p{margin:2px 0;color:var(--muted)}\n"
    ".tree b{color:var(--ink)}\n"
    ".live{font-size:12px;background:#2f6b3a;color:#dfffd0;border-radius:999px;padding:2px 8px;margin-left:6px;"
    "vertical-align:middle}\n"
    ".chart{display:flex;gap:6px;align-items:flex-end;background:var(--card);border-radius:14px;"
    "padding:16px 14px 8px;height:120px}\n"
    ".bar{flex:1;display:flex;flex-direction:column;align-items:center;justify-content:flex-end;height:100%;"
    "font-size:11px;color:var(--muted)}\n"
    ".bar i{display:block;width:100%;max-width:34px;background:linear-gradient(#b8f2a0,#5db446);"
    "border-radius:5px 5px 2px 2px}\n"
    ".bar b{color:var(--ink);font-size:12px;margin-top:2px}\n"
    "footer{margin-top:40px;color:var(--muted);font-size:13px}\n"
    ".sess{display:grid;grid-template-columns:minmax(220px,1fr) 2fr;gap:14px;background:var(--card);"
    "border-radius:12px;padding:10px 14px;margin:8px 0;align-items:center}\n"
    ".strip{display:flex;gap:1px;align-items:flex-end;height:30px}\n"
    ".strip i{flex:1;background:#7fd36a;border-radius:1px 1px 0 0;display:block;min-width:1px}\n"
    "@media (max-width:640px){.sess{grid-template-columns:1fr}}\n"
    "</style></head><body><main>\n<h1>Garden journal</h1><p class=muted>";

QDateTime localTime(double date) { return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date * 1000.0)); }

bool isBuilding(const House& house) { return Biome::fromRawValue(house.biome).has_value(); }

std::int64_t buildings(const World& world)
{
    const auto& village = world.grove->village;
    return std::count_if(village.begin(), village.end(), isBuilding);
}

std::int64_t allGems(const World& world)
{
    std::int64_t total = 0;
    for (const auto& [kind, count] : world.grove->gems)
        total += count;
    return total;
}

std::string treeCard(const Bonsai& tree, const World& world, double now)
{
    const double planted = tree.repoSince ? std::min(*tree.repoSince, tree.firstSeen) : tree.firstSeen;
    const double ageDays = std::max(0.0, (now - planted) / 86400);
    const BonsaiArt::Painted painted =
        BonsaiArt::image(BonsaiFX::artTree(tree), BonsaiFX::artLayout(BonsaiGeometry::layout(tree)), 1.0,
                         static_cast<int>(world.month), false, ageDays);
    const int width = painted.image ? painted.image->width() * 3 : 0;
    const int height = painted.image ? painted.image->height() * 3 : 0;
    const bool live = std::any_of(world.bonsaiPlacements.begin(), world.bonsaiPlacements.end(),
                                  [&](const BonsaiPlacement& p) { return p.project == tree.project && p.slot < 0; });

    std::string card = "<div class=\"tree\"><img src=\"";
    card += painted.image ? PageText::pngAddress(toQImage(*painted.image)) : "";
    card += "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" alt=\"\">\n<h3>";
    card += escaped(tree.project) + " " + (live ? "<span class=live>growing now</span>" : "") + "</h3>\n<p>";
    card += std::string(name(tree.species)) + " \u00B7 " + std::string(name(tree.form)) + " \u00B7 planted " +
            mediumDateText(planted);
    if (tree.repoCommits >= 1)
        card += " \u00B7 " + std::to_string(tree.repoCommits) + " commits in the repo";
    card += "</p>\n";
    if (!tree.milestones.empty()) {
        card += "<p>Milestones: ";
        for (std::size_t i = 0; i < tree.milestones.size(); ++i) {
            std::string milestone = tree.milestones[i];
            std::replace(milestone.begin(), milestone.end(), '-', ' ');
            card += (i ? ", " : "") + milestone;
        }
        card += "</p>";
    }
    const auto bold = [](std::int64_t count, const char* word, const char* plural) {
        return "<b>" + std::to_string(count) + "</b> " + word + (count == 1 ? "" : plural);
    };
    card += "\n<p>" + bold(tree.sessions, "session", "s") + " \u00B7 " + bold(tree.edits(), "edit", "s") +
            " \u00B7 " + bold(tree.blooms(), "task", "s") + " finished \u00B7 " +
            bold(tree.fruit(), "test pass", "es");
    if (tree.minutes / 60 >= 0.1) {
        char hours[48];
        std::snprintf(hours, sizeof hours, " \u00B7 %.1f h", tree.minutes / 60);
        card += hours;
    }
    card += "</p></div>";
    return card;
}

}  // namespace

std::string treeCards(const World& world, double now)
{
    std::vector<const Bonsai*> trees;
    for (const Bonsai& tree : world.bonsaiBook.trees)
        trees.push_back(&tree);
    std::stable_sort(trees.begin(), trees.end(),
                     [](const Bonsai* a, const Bonsai* b) { return a->lastSeen > b->lastSeen; });
    std::string cards;
    for (const Bonsai* tree : trees)
        cards += treeCard(*tree, world, now);
    return cards;
}

std::string bars(const std::vector<std::pair<double, DayLogDay>>& days)
{
    std::int64_t most = 0;
    for (const auto& [date, day] : days)
        most = std::max(most, day.tasks);
    const double scale = most < 2 ? 1.0 : static_cast<double>(most);
    const QLocale locale;
    std::string out;
    for (const auto& [date, day] : days) {
        std::int64_t height = static_cast<std::int64_t>(static_cast<double>(day.tasks) / scale * 72);
        if (height < 3)
            height = 2;
        const std::string weekday = locale.toString(localTime(date), QStringLiteral("ddd")).left(2).toStdString();
        out += "<div class=bar title=\"" + DayLog::dayKey(date) + ": " + std::to_string(day.tasks) + " tasks, " +
               std::to_string(day.edits) + " edits\"><i style=\"height:" + std::to_string(height) +
               "px\"></i><span>" + weekday + "</span><b>" + std::to_string(day.tasks) + "</b></div>";
    }
    return out;
}

std::string sessionRows(const std::vector<SessionRecord>& sessions, double now)
{
    const QLocale locale;
    std::string out;
    const std::size_t shown = std::min<std::size_t>(8, sessions.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const SessionRecord& s = sessions[sessions.size() - 1 - i];
        std::int64_t most = 0;
        std::int64_t edits = 0;
        for (const auto& minute : s.minutes) {
            most = std::max(most, minute.edits + minute.tools);
            edits += minute.edits;
        }
        const double scale = most < 2 ? 1.0 : static_cast<double>(most);
        std::string strip;
        for (const auto& minute : s.minutes) {
            std::int64_t height = static_cast<std::int64_t>(static_cast<double>(minute.edits + minute.tools) / scale * 28);
            if (height < 3)
                height = 2;
            strip += "<i style=\"height:" + std::to_string(height) + "px;opacity:" +
                     (minute.edits > 0 ? "1.0" : "0.4") + "\"></i>";
        }
        std::string extras;
        if (!s.testsPassed.empty())
            extras += " \u00B7 " + counted(static_cast<std::int64_t>(s.testsPassed.size()), "green test");
        if (s.helpers >= 1)
            extras += " \u00B7 " + counted(s.helpers, "helper");
        out += "<div class=sess><div><b>" + escaped(s.project) + "</b> \u00B7 " +
               locale.toString(localTime(s.started), QStringLiteral("ddd d MMM, HH:mm")).toStdString() + " \u00B7 " +
               SessionRecord::duration(s.length(now)) + "<br><span class=muted>" +
               counted(edits, "edit") + " \u00B7 " + counted(static_cast<std::int64_t>(s.tasks.size()), "task") +
               extras +
               "</span></div><div class=strip title=\"edits and other tool calls, a bar per minute\">" + strip +
               "</div></div>";
    }
    return out;
}

std::string villageList(const World& world, const SpriteLibrary::SpeciesByID& species)
{
    std::string out;
    for (const House& house : world.grove->village) {
        if (!isBuilding(house))
            continue;
        std::string entry = house.project ? escaped(*house.project) : "a project";
        entry += " (" + std::to_string(house.blocks) + " edits";
        if (house.day)
            entry += ", " + *house.day;
        entry += ")";
        if (house.owner) {
            const auto found = species.find(*house.owner);
            entry += " \u00B7 home of " + escaped(found != species.end() ? found->second.info.name : *house.owner);
        }
        out += (out.empty() ? "" : " \u00B7 ") + entry;
    }
    return out;
}

std::string gemsSentence(const World& world)
{
    std::string found;
    for (const GemKind kind : allGemKinds) {
        const auto it = world.grove->gems.find(std::string(rawValue(kind)));
        if (it == world.grove->gems.end() || it->second <= 0)
            continue;
        std::string display(name(kind));
        std::transform(display.begin(), display.end(), display.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        found += (found.empty() ? "" : ", ") + std::to_string(it->second) + " " + display;
    }
    if (!found.empty())
        return "Gems: " + found + ".";
    return "No gems yet (" + counted(world.grove->digCharges, "dig") + " earned).";
}

std::string merchantSentence(const World& world)
{
    static constexpr std::array<const char*, 5> names{"Lamp posts", "Stone well", "Hot spring", "Windmill",
                                                      "Flower arch"};
    std::string owned;
    for (const VillageItem item : allVillageItems)
        if (world.owns(item))
            owned += (owned.empty() ? "" : ", ") + std::string(names[static_cast<std::size_t>(item)]);
    return owned.empty() ? "" : "From the merchant: " + owned + ".";
}

std::string page(const World& world, const SpriteLibrary::SpeciesByID& species, const DayLog& log,
                 const std::vector<SessionRecord>& sessions, double now)
{
    std::string out = head;
    out += QLocale().toString(localTime(now).date(), QLocale::LongFormat).toStdString();
    out += "</p>\n<div class=stats>\n  <div class=stat><b>" + std::to_string(log[now].tasks) +
           "</b>Claude tasks today</div>\n  <div class=stat><b>" + std::to_string(log.streak()) +
           "</b>day streak</div>\n  <div class=stat><b>" + std::to_string(world.grove->tasks) +
           "</b>tasks all time</div>\n  <div class=stat><b>" + std::to_string(world.bonsaiBook.trees.size()) +
           "</b>project trees</div>\n  <div class=stat><b>" +
           (world.villageOn ? std::to_string(buildings(world)) + "</b>buildings</div>\n  <div class=stat><b>"
                            : std::string()) +
           std::to_string(allGems(world)) + "</b>gems</div>\n</div>\n";
    if (const auto village = VillageSnapshot::render(world, species))
        out += "<div class=card><img src=\"" + PageText::pngAddress(*village) + "\" alt=\"" +
               (world.villageOn ? "Your village" : "Your grove, the hanging home and the trees") + "\"></div>";
    out += "\n<h2>Your projects' trees</h2><div class=trees>";
    const std::string cards = treeCards(world, now);
    out += cards.empty()
               ? "<p class=muted>No trees yet. The first Claude Code session you run plants one on its terminal.</p>"
               : cards;
    out += "</div>\n<h2>The last two weeks</h2><div class=chart>" + bars(log.recent(14));
    out += "</div>\n<h2>Recent sessions</h2>";
    const std::string rows = sessionRows(sessions, now);
    out += rows.empty() ? "<p class=muted>No finished sessions yet. When a Claude Code session ends, its "
                          "minute-by-minute strip shows here and a recap card is saved to Pictures \u203A "
                          "Tuftkins \u203A Sessions.</p>"
                        : rows;
    if (world.villageOn) {
        out += "\n<h2>The village</h2>\n<p>";
        const std::string list = villageList(world, species);
        out += list.empty() ? "No buildings yet. A Claude session with four or more file edits leaves a house behind."
                            : list;
        out += "</p>\n<p class=muted>" + gemsSentence(world) + " " + merchantSentence(world) + "</p>";
    } else if (allGems(world) > 0) {
        // No village, no mine and no merchant: the gems are the treasure
        // chests' finds, said without the digs they cannot be spent on.
        out += "\n<p class=muted>" + gemsSentence(world) + " Found in treasure chests on expeditions.</p>";
    }
    out += "\n<footer>Tuftkins keeps this on your computer. Nothing here leaves it.</footer>\n</main></body></html>";
    return out;
}

}  // namespace Journal
