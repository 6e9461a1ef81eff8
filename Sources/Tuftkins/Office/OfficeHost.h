#pragma once
// The host's side of the office dashboard: Unicode text rules and calendar
// days from QtCore, for whoever keeps an Office.

#include "Office/OfficeText.h"

class QtOfficeText final : public OfficeText {
public:
    std::vector<std::string> characters(std::string_view text) const override;
    bool isLetterOrNumber(char32_t scalar) const override;
    std::string lowercased(std::string_view text) const override;
};

// Days of the local time zone (TZ), clock changes included.
class LocalOfficeCalendar final : public OfficeCalendar {
public:
    double startOfDay(double time) const override;
    std::optional<double> dayAfter(double start) const override;
};
