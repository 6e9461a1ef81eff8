#include "Keepsakes/WrappedPoster.h"

#include "ArtRNG.h"
#include "BonsaiArt.h"
#include "Store/SessionRecord.h"
#include "Engine/World.h"
#include "Keepsakes/PageText.h"
#include "Keepsakes/PosterCanvas.h"
#include "Renderers/Bonsai/BonsaiFX.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace WrappedPoster {
namespace {

using PosterCanvas::Align;
using PosterCanvas::Canvas;
using PosterCanvas::faded;
using PosterCanvas::font;

QDate localDate(double wall) { return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(wall * 1000.0)).date(); }

bool inMonth(double wall, int year, int month)
{
    const QDate date = localDate(wall);
    return date.year() == year && date.month() == month;
}

bool active(const DayLogDay& day) { return day.edits >= 1 || day.tasks >= 1; }

std::string plural(std::int64_t count, const std::string& word) { return word + (count == 1 ? "" : "s"); }

// "2025-03-07", the day log's key of that day.
std::string dayKey(int year, int month, int day)
{
    char key[40];  // room for any int, as the compiler checks
    std::snprintf(key, sizeof key, "%04d-%02d-%02d", year, month, day);
    return key;
}

}  // namespace

std::int64_t Month::edits() const
{
    std::int64_t sum = 0;
    for (const auto& [day, record] : days)
        sum += record.edits;
    return sum;
}
std::int64_t Month::tasks() const
{
    std::int64_t sum = 0;
    for (const auto& [day, record] : days)
        sum += record.tasks;
    return sum;
}
std::int64_t Month::houses() const
{
    std::int64_t sum = 0;
    for (const auto& [day, record] : days)
        sum += record.houses;
    return sum;
}
std::int64_t Month::gems() const
{
    std::int64_t sum = 0;
    for (const auto& [day, record] : days)
        sum += record.gems;
    return sum;
}
double Month::minutes() const
{
    double sum = 0;
    for (const auto& [day, record] : days)
        sum += record.minutes;
    return sum;
}
std::int64_t Month::activeDays() const
{
    return std::count_if(days.begin(), days.end(), [](const auto& entry) { return active(entry.second); });
}
std::optional<std::pair<int, std::int64_t>> Month::busiest() const
{
    std::optional<std::pair<int, std::int64_t>> best;
    for (const auto& [day, record] : days)
        if (!best || record.edits > best->second)
            best = std::make_pair(day, record.edits);
    return best;
}
QDate Month::firstDay() const
{
    const QDate first(year, month, 1);
    if (first.isValid())
        return first;
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}
int Month::dayCount() const { return firstDay().daysInMonth(); }
std::int64_t Month::streak() const
{
    std::int64_t best = 0;
    std::int64_t run = 0;
    for (int d = 1; d <= dayCount(); ++d) {
        const auto record = days.find(d);
        run = record != days.end() && active(record->second) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}
std::string Month::title() const
{
    const QDate first = firstDay();
    return (QLocale().standaloneMonthName(first.month()) + QLatin1Char(' ') + QString::number(first.year()))
        .toStdString();
}

Month gather(int year, int month, const World& world, const std::map<std::string, DayLogDay>& log,
             const std::vector<SessionRecord>& sessions, double now)
{
    Month result;
    result.year = year;
    result.month = month;
    std::map<std::string, std::int64_t> projectEdits;
    for (int d = 1; d <= result.dayCount(); ++d) {
        const auto record = log.find(dayKey(year, month, d));
        if (record == log.end())
            continue;
        result.days.emplace(d, record->second);
        if (record->second.projects)
            for (const auto& [project, edits] : *record->second.projects)
                projectEdits[project] += edits;
    }
    for (const Bonsai& tree : world.bonsaiBook.trees) {
        const auto logged = projectEdits.find(tree.project);
        if (logged != projectEdits.end())
            result.trees.push_back({tree, logged->second});
        else if (inMonth(tree.lastSeen, year, month) || inMonth(tree.firstSeen, year, month))
            result.trees.push_back({tree, std::nullopt});
    }
    std::stable_sort(result.trees.begin(), result.trees.end(), [](const MonthTree& a, const MonthTree& b) {
        const std::int64_t ea = a.edits.value_or(-1);
        const std::int64_t eb = b.edits.value_or(-1);
        if (ea != eb)
            return ea > eb;
        return a.tree.edits() > b.tree.edits();
    });
    for (const SessionRecord& record : sessions) {
        if (!inMonth(record.started, year, month))
            continue;
        ++result.sessions;
        result.longestSession = std::max(result.longestSession, record.length(now));
        result.greenRuns += static_cast<std::int64_t>(record.testsPassed.size());
    }
    return result;
}

Month sample(double now)
{
    Month result;
    const QDate today = localDate(now);
    result.year = today.isValid() ? today.year() : 2026;
    result.month = today.isValid() ? today.month() : 11;
    ArtRNG rng(0xA5A5123456789ABCULL);
    const QDate first = result.firstDay();
    static const char* const projects[] = {"Lanternfold", "WaveRiderBench", "Orchardmind"};
    std::int64_t monthEdits[3] = {0, 0, 0};
    for (int d = 1; d <= result.dayCount(); ++d) {
        const bool weekend = first.addDays(d - 1).dayOfWeek() >= 6;
        if (rng.next() < (weekend ? 0.45 : 0.15))
            continue;
        const double base = rng.next() * (weekend ? 60 : 180);
        DayLogDay day;
        day.edits = static_cast<std::int64_t>(base) + (rng.next() < 0.1 ? 150 : 0);
        day.minutes = static_cast<double>(day.edits) * 1.4 + rng.next() * 40;
        day.houses = rng.next() < 0.25 ? 1 : 0;
        day.gems = rng.next() < 0.12 ? 1 : 0;
        day.tasks = std::max<std::int64_t>(1, day.edits / 14);
        const std::int64_t lantern = day.edits * 6 / 10;
        const std::int64_t wave = day.edits * 3 / 10;
        day.projects = std::map<std::string, std::int64_t>{
            {projects[0], lantern}, {projects[1], wave}, {projects[2], day.edits - lantern - wave}};
        monthEdits[0] += lantern;
        monthEdits[1] += wave;
        monthEdits[2] += day.edits - lantern - wave;
        result.days.emplace(d, std::move(day));
    }
    const double plantedDaysAgo[] = {40, 31, 22};
    const std::int64_t sessionCounts[] = {9, 5, 3};
    for (int t = 0; t < 3; ++t) {
        Bonsai tree = Bonsai::planted(projects[t], now - plantedDaysAgo[t] * 86400);
        const std::int64_t per = monthEdits[t] / sessionCounts[t];
        for (std::int64_t i = 0; i < sessionCounts[t]; ++i) {
            tree.startSession("s" + std::to_string(i), tree.firstSeen + 3.0 * static_cast<double>(i) * 86400);
            BonsaiBranch& branch = tree.branches[static_cast<std::size_t>(i)];
            branch.edits = std::max<std::int64_t>(3, static_cast<std::int64_t>(rng.next() * 10 + static_cast<double>(per)));
            branch.blooms = static_cast<std::int64_t>(rng.next() * 3 + 1);
            branch.fruit = rng.next() < 0.5 ? 1 : 0;
        }
        tree.endSession();
        result.trees.push_back({std::move(tree), monthEdits[t]});
    }
    result.sessions = 17;
    result.longestSession = 11520;
    result.greenRuns = 23;
    return result;
}

std::string hoursText(double hours)
{
    if (hours >= 10)
        return std::to_string(std::llround(hours));
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", hours);
    return text;
}

std::vector<std::pair<std::string, std::string>> tiles(const Month& month)
{
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back(std::to_string(month.edits()), "file edits \u00B7 a leaf each");
    out.emplace_back(std::to_string(month.tasks()), "tasks finished \u00B7 a flower each");
    out.emplace_back(hoursText(month.minutes() / 60), "hours beside Claude");
    const std::int64_t active = month.activeDays();
    out.emplace_back(std::to_string(active), plural(active, "day") + " you worked with Claude");
    if (month.streak() > 1)
        out.emplace_back(std::to_string(month.streak()), "days in a row at best");
    if (month.sessions > 0)
        out.emplace_back(std::to_string(month.sessions), plural(month.sessions, "session") + " \u00B7 longest " +
                                                             SessionRecord::duration(month.longestSession));
    if (month.greenRuns > 0)
        out.emplace_back(std::to_string(month.greenRuns), plural(month.greenRuns, "green test run"));
    if (month.houses() > 0)
        out.emplace_back(std::to_string(month.houses()), plural(month.houses(), "building") + " added to the village");
    if (month.gems() > 0)
        out.emplace_back(std::to_string(month.gems()), plural(month.gems(), "gem") + " dug up");
    return out;
}

int firstColumn(const Month& month) { return month.firstDay().dayOfWeek() - 1; }

std::optional<QImage> render(const Month& month, const World& world, double now)
{
    QImage image = PosterCanvas::blank(width, height);
    if (image.isNull())
        return std::nullopt;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, true);
    Canvas c{painter, height};
    const bool night = world.isNight;
    const QColor ink = PosterCanvas::ink(night);
    const auto rounded = [&](double x, double y, double w, double h, double radius, const QColor& colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(x, c.flip(y) - h, w, h), radius, radius);
    };

    QLinearGradient background(0, 0, 0, height);  // top edge to bottom edge
    background.setColorAt(0, night ? QColor(0x12, 0x17, 0x38) : QColor(0xE6, 0xF2, 0xFC));
    background.setColorAt(1, night ? QColor(0x33, 0x26, 0x57) : QColor(0xFC, 0xF0, 0xD9));
    painter.fillRect(QRectF(0, 0, width, height), background);

    c.text(month.title(), font(58, QFont::Black), ink, 60, 1232);
    c.text(QStringLiteral("with Claude Code, as it happened on my desktop"), font(21, QFont::DemiBold),
           faded(ink, 0.78), 62, 1194);
    c.text(QStringLiteral("Tuftkins"), font(20, QFont::Bold), faded(ink, 0.7), 1020, 1242, Align::right);

    auto shown = tiles(month);
    if (shown.size() > 6)
        shown.resize(6);
    for (std::size_t g = 0; g < shown.size(); ++g) {
        const double x = g % 2 == 0 ? 60 : 552;
        const double y = 1046 - 120.0 * static_cast<double>(g / 2);
        rounded(x, y, 468, 104, 18, faded(ink, night ? 0.10 : 0.06));
        c.text(shown[g].first, font(40, QFont::Bold), ink, x + 24, y + 44);
        c.text(shown[g].second, font(15, QFont::Medium), faded(ink, 0.75), x + 24, y + 18);
    }
    const double rows = static_cast<double>((shown.size() + 1) / 2);
    const double base = 1110 - 120 * rows;
    c.text(QStringLiteral("Every day"), font(22, QFont::Black), ink, 60, base - 28);
    c.text(month.trees.empty() ? QStringLiteral("No trees yet") : QStringLiteral("Trees this month"),
           font(22, QFont::Black), ink, 558, base - 28);

    static const char* const weekdays[] = {"M", "T", "W", "T", "F", "S", "S"};
    for (int col = 0; col < 7; ++col)
        c.text(QString::fromLatin1(weekdays[col]), font(12, QFont::Bold), faded(ink, 0.5), 89 + 66.0 * col, base - 60,
               Align::centre);
    const int first = firstColumn(month);
    std::int64_t most = 1;
    for (const auto& [day, record] : month.days)
        most = std::max(most, record.edits);
    const QDate today = localDate(now);
    const QDate firstDay = month.firstDay();
    for (int d = 1; d <= month.dayCount(); ++d) {
        const QDate date = firstDay.addDays(d - 1);
        const bool future = today < date;
        const int q = first + d - 1;
        const double x = 60 + 66.0 * (q % 7);
        const double y = base - 60 - 66.0 * (q / 7 + 1);
        const auto found = month.days.find(d);
        const DayLogDay* record = found != month.days.end() ? &found->second : nullptr;
        if (!record || !active(*record)) {
            rounded(x, y, 58, 58, 10, faded(ink, future ? 0.03 : 0.08));
        } else {
            const double z = static_cast<double>(record->edits) / static_cast<double>(most);
            QColor green;
            green.setRgbF(static_cast<float>(0.36 - 0.1 * z), static_cast<float>(0.72 + 0.1 * z), 0.28f,
                          static_cast<float>(std::max(z, 0.15) * 0.65 + 0.35));
            rounded(x, y, 58, 58, 10, green);
        }
        if (date == today) {
            painter.setPen(QPen(faded(ink, 0.8), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(x, c.flip(y) - 58, 58, 58), 10, 10);
        }
        const QColor number = record && record->edits >= 1 ? QColor(Qt::white) : faded(ink, future ? 0.3 : 0.6);
        c.text(std::to_string(d), font(13, QFont::Bold), number, x + 8, y + 36);
        if (record && record->tasks >= 1)
            for (std::int64_t j = 0; j < std::min<std::int64_t>(record->tasks, 4); ++j) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0xFF, 0x8C, 0xBF));
                painter.drawEllipse(QRectF(x + 8 + 9.0 * static_cast<double>(j), c.flip(y + 8) - 6, 6, 6));
            }
    }
    const double weeks = std::ceil(static_cast<double>(first + month.dayCount()) / 7);
    const double gridBottom = base - 60 - 66 * weeks;

    if (const auto busiest = month.busiest(); busiest && busiest->second >= 1) {
        const QString date = QLocale().toString(firstDay.addDays(busiest->first - 1), QStringLiteral("dddd d"));
        c.text("Busiest day: " + date.toStdString() + ", " + PageText::counted(busiest->second, "edit"),
               font(15, QFont::DemiBold), faded(ink, 0.75), 60, gridBottom - 30);
    }

    double y0 = base - 54;
    for (std::size_t i = 0; i < std::min<std::size_t>(4, month.trees.size()); ++i) {
        const MonthTree& entry = month.trees[i];
        const Bonsai& tree = entry.tree;
        const double rowBottom = y0 - 110;
        y0 -= 126;
        const BonsaiLayout layout = BonsaiGeometry::layout(tree);
        double l = 1;
        if (layout.bounds.w >= 1)
            l = std::min(l, 130 / layout.bounds.w);
        if (layout.bounds.h >= 1)
            l = std::min(l, 96 / layout.bounds.h);
        const BonsaiArt::Painted painted = BonsaiArt::image(BonsaiFX::artTree(tree), BonsaiFX::artLayout(layout), l,
                                                            month.firstDay().month(), night, tree.ageDays(now));
        if (painted.image) {
            const double w = painted.image->width() * 3.0;
            const double h = painted.image->height() * 3.0;
            c.draw(*painted.image, 3, 628 - painted.anchor.x * w,
                   rowBottom + l * layout.potHeight - painted.anchor.y * h);
        }
        c.text(tree.project, font(19, QFont::Black), ink, 718, rowBottom + 58);
        const std::string detail =
            entry.edits ? PageText::counted(*entry.edits, "edit") + " this month"
                        : std::string(name(tree.species)) + " \u00B7 " + PageText::counted(tree.sessions, "session");
        c.text(detail, font(14, QFont::Medium), faded(ink, 0.7), 718, rowBottom + 34);
        c.text(std::to_string(tree.blooms()) + " \u273F  " + std::to_string(tree.fruit()) + " \u25CF  " +
                   std::to_string(tree.edits()) + " leaves",
               font(13, QFont::Medium), faded(ink, 0.55), 718, rowBottom + 12);
    }
    c.text(QStringLiteral("Every edit grew a leaf, every finished task a flower, every green test run a golden "
                          "fruit."),
           font(15, QFont::DemiBold), faded(ink, 0.6), 60, std::max(40.0, std::min(y0, gridBottom) - 60));
    painter.end();
    return image;
}

std::optional<std::filesystem::path> make(const Month& month, const World& world, const KeepsakeFiles::Shelf& shelf)
{
    char name[32];
    std::snprintf(name, sizeof name, "Wrapped %04d-%02d.png", month.year, month.month);
    return KeepsakeFiles::save(render(month, world, shelf.now()), shelf, name);
}

}  // namespace WrappedPoster
