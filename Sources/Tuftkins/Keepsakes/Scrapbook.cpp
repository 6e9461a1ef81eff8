#include "Keepsakes/Scrapbook.h"

#include "Keepsakes/PageText.h"
#include "QtImage.h"
#include "SproutArt.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

constexpr const char* head =
    "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
    "content=\"width=device-width,initial-scale=1\">\n<title>Tuftkins Scrapbook</title>\n<style>\n"
    ":root{--paper:#f6efdf;--ink:#4a3b2a;--soft:#8a7458;--bg:#2f3a2c;--tape:rgba(255,236,170,.7)}\n"
    "body{margin:0;background:var(--bg);font:16px/1.5 Georgia,'Iowan Old Style',serif;color:var(--ink)}\n"
    "header{text-align:center;color:#e9e2cf;padding:32px 16px 8px}\n"
    "header h1{margin:0;font-size:30px;letter-spacing:.5px}\n"
    "header p{margin:6px 0 0;color:#b9c4a8;font-size:14px}\n"
    "main{display:grid;grid-template-columns:repeat(auto-fill,minmax(280px,1fr));gap:22px;max-width:1100px;"
    "margin:0 auto;padding:24px 16px 48px}\n"
    ".page{position:relative;background:var(--paper);border-radius:4px;padding:22px 22px 18px 92px;"
    "min-height:150px;box-shadow:0 2px 0 #d8ccb0,0 10px 24px rgba(0,0,0,.35)}\n"
    ".page:nth-child(odd){transform:rotate(-.6deg)}\n"
    ".page:nth-child(even){transform:rotate(.5deg)}\n"
    ".page::before{content:\"\";position:absolute;top:-10px;left:28px;width:62px;height:20px;"
    "background:var(--tape);transform:rotate(-6deg)}\n"
    ".flower{position:absolute;left:18px;top:30px;width:54px;image-rendering:pixelated;"
    "filter:saturate(.75) sepia(.18);opacity:.92}\n"
    "h2{margin:0 0 8px;font-size:17px;color:var(--soft);font-weight:normal;font-style:italic}\n"
    "ul{margin:0;padding-left:18px}\n"
    "li{margin:3px 0}\n"
    ".empty{padding-left:22px}\n"
    "</style></head><body>\n<header><h1>Scrapbook</h1><p>A page a day from the moss: what grew, what was "
    "picked, and what Claude got done.</p></header>\n<main>";

// "a daisy" for one, "3 daisies" for more.
std::string plural(std::int64_t count, const std::string& singular, const std::string& many)
{
    return count == 1 ? "a " + singular : std::to_string(count) + " " + many;
}

std::int64_t atLeast(const std::optional<std::int64_t>& count) { return count.value_or(0); }

std::string listed(const std::vector<std::string>& parts)
{
    QStringList list;
    for (const std::string& part : parts)
        list << QString::fromStdString(part);
    return QLocale().createSeparatedList(list).toStdString();
}

std::string flowerPicture(SproutArt::Kind kind, int stage)
{
    const auto image = SproutArt::image(kind, stage, false, std::nullopt);
    return image ? PageText::pngAddress(toQImage(*image)) : std::string();
}

}  // namespace

void Scrapbook::record(const std::vector<SproutEvent>& sprouts, const std::vector<MossEvent>& moss, DayLog& log)
{
    std::array<std::int64_t, 5> picked{};  // by sprout kind
    std::int64_t boxed = 0, fireflies = 0, tufts = 0;
    bool anyPicked = false;
    const auto pick = [&](MossSprout::Kind kind) {
        ++picked[static_cast<std::size_t>(kind)];
        anyPicked = true;
    };
    for (const SproutEvent& e : sprouts) {
        if (const auto* p = e.as<SproutEvent::Picked>())
            pick(p->kind);
        else if (e.as<SproutEvent::Ate>())
            pick(MossSprout::Kind::berries);
        else if (const auto* blown = e.as<SproutEvent::SeedsBlown>(); blown && blown->by)
            pick(MossSprout::Kind::dandelion);
        else if (e.as<SproutEvent::Boxed>())
            ++boxed;
        else if (e.as<SproutEvent::CaughtFirefly>())
            ++fireflies;
    }
    for (const MossEvent& e : moss)
        tufts += e.as<MossEvent::Planted>() != nullptr;
    if (!anyPicked && boxed + fireflies + tufts < 1)
        return;
    log.add(
        [&](DayLogDay& d) {
            const auto of = [&](MossSprout::Kind kind) { return picked[static_cast<std::size_t>(kind)]; };
            d.daisies = atLeast(d.daisies) + of(MossSprout::Kind::daisy);
            d.mushrooms = atLeast(d.mushrooms) + of(MossSprout::Kind::mushroom);
            d.berries = atLeast(d.berries) + of(MossSprout::Kind::berries);
            d.dandelions = atLeast(d.dandelions) + of(MossSprout::Kind::dandelion);
            d.fireflies = atLeast(d.fireflies) + fireflies;
            d.tufts = atLeast(d.tufts) + tufts;
            d.boxed = atLeast(d.boxed) + boxed;
        },
        log.now());
}

std::optional<MossSprout::Kind> Scrapbook::pressed(const DayLogDay& day)
{
    if (atLeast(day.daisies) >= 1) return MossSprout::Kind::daisy;
    if (atLeast(day.dandelions) >= 1) return MossSprout::Kind::dandelion;
    if (atLeast(day.mushrooms) >= 1) return MossSprout::Kind::mushroom;
    if (atLeast(day.berries) >= 1) return MossSprout::Kind::berries;
    return std::nullopt;
}

std::vector<std::string> Scrapbook::lines(const DayLogDay& day)
{
    std::vector<std::string> out;
    const bool anyProject = day.projects && !day.projects->empty();
    if (day.tasks > 0 || anyProject) {
        std::vector<std::pair<std::string, std::int64_t>> projects;
        if (day.projects)
            projects.assign(day.projects->begin(), day.projects->end());
        std::stable_sort(projects.begin(), projects.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        std::vector<std::string> names;
        for (std::size_t i = 0; i < std::min<std::size_t>(3, projects.size()); ++i)
            names.push_back(projects[i].first);
        const std::string on = names.empty() ? "" : " on " + listed(names);
        out.push_back(day.tasks == 0 ? "Claude worked" + on + "."
                                     : "Claude finished " + plural(day.tasks, "task", "tasks") + on + ".");
    }
    const std::int64_t daisies = atLeast(day.daisies), mushrooms = atLeast(day.mushrooms);
    if (daisies >= 1 || mushrooms >= 1) {
        std::vector<std::string> parts;
        if (daisies >= 1)
            parts.push_back(plural(daisies, "daisy", "daisies"));
        if (mushrooms >= 1)
            parts.push_back(plural(mushrooms, "mushroom", "mushrooms"));
        out.push_back("Picked " + listed(parts) + " from the moss.");
    }
    if (const std::int64_t berries = atLeast(day.berries); berries >= 1)
        out.push_back("Ate " + (berries == 1 ? std::string("a sprig") : std::to_string(berries) + " sprigs") +
                      " of berries.");
    if (const std::int64_t clocks = atLeast(day.dandelions); clocks >= 1)
        out.push_back("Blew " + plural(clocks, "dandelion clock", "dandelion clocks") +
                      "; the seeds flew off to grow more moss.");
    if (const std::int64_t boxed = atLeast(day.boxed); boxed >= 1)
        out.push_back("Put " + plural(boxed, "daisy", "daisies") + " in the window box at home.");
    if (const std::int64_t tufts = atLeast(day.tufts); tufts >= 1)
        out.push_back("Planted " + plural(tufts, "tuft", "tufts") + " of moss.");
    if (day.anniversaries)
        for (const std::string& line : *day.anniversaries)
            out.push_back(line + ". A flower crown all day.");
    if (const std::int64_t caught = atLeast(day.fireflies); caught >= 1)
        out.push_back("Caught " + plural(caught, "firefly", "fireflies") + " after dark, and let " +
                      (caught == 1 ? "it" : "them") + " go.");
    return out;
}

std::string Scrapbook::page(const DayLog& log)
{
    const auto days = log.recent(30);
    const QLocale locale;
    std::string pages;
    int kept = 0;
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        const std::vector<std::string> sentences = lines(it->second);
        if (sentences.empty())
            continue;
        std::string flower;
        if (const auto kind = pressed(it->second)) {
            flower = "<img class=\"flower\" alt=\"pressed " + std::string(rawValue(*kind)) + "\" src=\"" +
                     flowerPicture(static_cast<SproutArt::Kind>(*kind), 2) + "\" style=\"transform: rotate(" +
                     (kept % 2 == 1 ? "9" : "-12") + "deg)\">";
        } else {
            flower = "<img class=\"flower leafy\" alt=\"pressed shoot\" src=\"" +
                     flowerPicture(SproutArt::Kind::daisy, 1) + "\">";
        }
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(it->first * 1000.0));
        pages += "<section class=\"page\">" + flower + "<h2>" +
                 PageText::escaped(locale.toString(date, QStringLiteral("dddd, MMMM d")).toStdString()) +
                 "</h2><ul>";
        for (const std::string& sentence : sentences)
            pages += "<li>" + PageText::escaped(sentence) + "</li>";
        pages += "</ul></section>";
        ++kept;
    }
    if (kept == 0)
        pages = "<section class=\"page empty\"><h2>Nothing pressed yet</h2><ul><li>Pages fill in as the Tuftkins "
                "pick things from the moss, catch fireflies and plant moss, and as Claude gets work done.</li></ul>"
                "</section>";
    return head + pages + "</main></body></html>";
}
