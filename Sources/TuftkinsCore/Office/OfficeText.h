#pragma once
// What the office needs from the host but cannot carry itself: the Unicode
// tables behind user-perceived characters, letters, numbers and lower case,
// and the host's calendar days. The application supplies both (from QtCore),
// so the model stays free of Qt and of the machine's clock and time zone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OfficeText {
public:
    virtual ~OfficeText() = default;
    // The user-perceived characters (extended grapheme clusters) of UTF-8
    // text, in order, each as UTF-8. Joined again they give the text back
    // (malformed bytes may come back as U+FFFD).
    virtual std::vector<std::string> characters(std::string_view text) const = 0;
    // Whether the Unicode scalar is a letter or a number (any letter or
    // number category).
    virtual bool isLetterOrNumber(char32_t scalar) const = 0;
    // The text in lower case by the full Unicode rules.
    virtual std::string lowercased(std::string_view text) const = 0;
};

class OfficeCalendar {
public:
    virtual ~OfficeCalendar() = default;
    // The start of the calendar day that holds `time`; both in seconds since
    // 1970-01-01 00:00 UTC.
    virtual double startOfDay(double time) const = 0;
    // `start` plus one calendar day (23 or 25 hours across a clock change), or
    // nothing when the calendar cannot give that date.
    virtual std::optional<double> dayAfter(double start) const = 0;
};
