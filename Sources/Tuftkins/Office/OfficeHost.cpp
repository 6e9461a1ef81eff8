#include "Office/OfficeHost.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

namespace {

QString officeQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Milliseconds since 1970 for a time in seconds, rounded down so that a time
// just before midnight stays in its day. Nothing for times QDateTime cannot
// hold.
std::optional<qint64> officeMilliseconds(double seconds)
{
    const double ms = std::floor(seconds * 1000);
    // QDateTime spans about ±292 million years; stay well inside it.
    constexpr double limit = 9e15;
    if (!std::isfinite(ms) || ms < -limit || ms > limit)
        return std::nullopt;
    return static_cast<qint64>(ms);
}

}  // namespace

std::vector<std::string> QtOfficeText::characters(std::string_view text) const
{
    const QString s = officeQString(text);
    std::vector<std::string> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            out.push_back(s.mid(start, end - start).toStdString());
        start = end;
    }
    return out;
}

bool QtOfficeText::isLetterOrNumber(char32_t scalar) const { return QChar::isLetterOrNumber(scalar); }

std::string QtOfficeText::lowercased(std::string_view text) const { return officeQString(text).toLower().toStdString(); }

double LocalOfficeCalendar::startOfDay(double time) const
{
    const auto ms = officeMilliseconds(time);
    if (!ms)
        return time;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
    const QDateTime start = local.date().startOfDay(Qt::LocalTime);
    if (!start.isValid())
        return time;
    return static_cast<double>(start.toMSecsSinceEpoch()) / 1000;
}

std::optional<double> LocalOfficeCalendar::dayAfter(double start) const
{
    const auto ms = officeMilliseconds(start);
    if (!ms)
        return std::nullopt;
    const QDateTime next = QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime).addDays(1);
    if (!next.isValid())
        return std::nullopt;
    return static_cast<double>(next.toMSecsSinceEpoch()) / 1000;
}
