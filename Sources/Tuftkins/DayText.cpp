#include "DayText.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

std::string dateText(double wall, icu::DateFormat::EStyle style, const icu::Locale& locale)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(style, locale));
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(static_cast<UDate>(wall * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string mediumDateText(double wall) { return dateText(wall, icu::DateFormat::kMedium, icu::Locale::getDefault()); }
std::string longDateText(double wall) { return dateText(wall, icu::DateFormat::kLong, icu::Locale::getDefault()); }
std::string mediumDateText(double wall, const std::string& locale)
{
    return dateText(wall, icu::DateFormat::kMedium, icu::Locale(locale.c_str()));
}
