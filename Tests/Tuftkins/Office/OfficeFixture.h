#pragma once
// An office with the host's own text rules and local calendar (tests run with
// TZ fixed to UTC), and a shorthand for events a caller builds itself.

#include "Office/Office.h"
#include "Office/OfficeHost.h"

#include <optional>
#include <string>

struct OfficeFixture {
    QtOfficeText text;
    LocalOfficeCalendar calendar;
    Office office{text, calendar};
};

// 2026-03-10 12:00:00 UTC, a Tuesday.
inline constexpr double officeNoon = 1773144000;

inline OfficeEvent officeEvent(std::string source, std::string kind, std::string title, double at,
                               OfficeEvent::Severity severity = OfficeEvent::Severity::info,
                               std::optional<double> amount = std::nullopt,
                               std::optional<std::string> detail = std::nullopt)
{
    return OfficeEvent{std::move(source), std::move(kind), std::move(title), std::move(detail), amount, severity,
                       std::nullopt, at};
}
