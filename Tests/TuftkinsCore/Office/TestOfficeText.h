#pragma once
// Stand-ins for the host's text rules and calendar, for model tests that do
// not exercise Unicode or time zones: one scalar is one character, ASCII
// letters and digits only, and days of UTC.

#include "Office/OfficeText.h"

#include <cmath>

class AsciiOfficeText final : public OfficeText {
public:
    std::vector<std::string> characters(std::string_view text) const override
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < text.size();) {
            std::size_t n = 1;
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
                ++n;
            out.emplace_back(text.substr(i, n));
            i += n;
        }
        return out;
    }
    bool isLetterOrNumber(char32_t c) const override
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    std::string lowercased(std::string_view text) const override
    {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
};

class UtcOfficeCalendar final : public OfficeCalendar {
public:
    double startOfDay(double time) const override { return std::floor(time / 86400) * 86400; }
    std::optional<double> dayAfter(double start) const override { return start + 86400; }
};
