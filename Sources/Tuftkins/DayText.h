#pragma once
// Dates as the user's locale writes them, without the time: the medium
// style for the village houses' captions ("Nov 15, 2023" in English) and the
// long style for the keepsakes ("November 15, 2023").

#include <string>

// The local date of `wall` (seconds since 1970) in the process's locale and
// time zone (LANG and TZ); empty when the locale's formatter is unavailable.
std::string mediumDateText(double wall);
std::string longDateText(double wall);
// The medium style in the locale ICU names `locale` ("de_DE"), in the
// process's time zone.
std::string mediumDateText(double wall, const std::string& locale);
