#pragma once
// The day log and the scrapbook as the shell feeds them.

#include "Keepsakes/DayLog.h"
#include "Keepsakes/Scrapbook.h"
