#include "Keepsakes/DayText.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

std::string dateText(double wall, icu::DateFormat::EStyle style)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(style, icu::Locale::getDefault()));
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(static_cast<UDate>(wall * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string mediumDateText(double wall) { return dateText(wall, icu::DateFormat::kMedium); }
std::string longDateText(double wall) { return dateText(wall, icu::DateFormat::kLong); }
