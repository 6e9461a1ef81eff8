#pragma once
// The texts of the project trees: the image key a painted tree is cached by,
// the name tag, the tree card, the card's date in the user's locale, and the
// project's name in keepsake file names. Project names come from the coding
// agent's hooks, so each of these treats a name as untrusted plain text.

#include "Bonsai/Bonsai.h"

#include <string>
#include <string_view>

namespace BonsaiText {

// The number of user-perceived characters (grapheme clusters) of UTF-8 text;
// invalid bytes count one each.
std::size_t characterCount(std::string_view text);

// The name as it may be shown: control characters are dropped.
std::string plainName(std::string_view name);

// A tag shows names of up to 18 characters whole; longer ones are cut after
// 17 characters, never inside one, and end in "…".
std::string tagText(std::string_view name);

// The scale a tree is painted at: rounded to twentieths.
double keyScale(double scale);

// The medium date of a time (seconds since 1970) in a locale ("de_DE",
// "en_US"; empty or "C" gives English), in the process's time zone.
std::string mediumDate(double seconds, const std::string& locale);
// The locale dates are written in: LC_ALL, else LC_TIME, else LANG, without
// the encoding; "C" when none is set.
std::string timeLocale();

// The tree card's one line; `date` writes the planting date.
std::string card(const Bonsai& tree, const std::string& date);

// A project name as it may stand in a keepsake's file or folder name: "/",
// "\", control characters and the marks that reorder text become "-", and so
// do the dots of ".." and a leading "." (so it is never "." or ".." or
// hidden); cut to at most 64 bytes between characters; "-" when nothing is
// left.
std::string safeFileName(std::string_view project);

}  // namespace BonsaiText
