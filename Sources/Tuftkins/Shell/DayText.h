#pragma once
// Today's date as the user's locale writes it, for the village houses'
// captions: the medium date style and no time ("Nov 15, 2023" in English).

#include <string>

// The local date of `wall` (seconds since 1970) in the process's locale and
// time zone (LANG and TZ); empty when the locale's formatter is unavailable.
std::string mediumDateText(double wall);
