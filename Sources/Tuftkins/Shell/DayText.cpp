#include "Shell/DayText.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

std::string mediumDateText(double wall)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(static_cast<UDate>(wall * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}
