// The housekeeping's morning-card and daily-moment duties. They come with the
// morning card and the daily moments; until then these steps do nothing.

#include "Shell/AppDelegate.h"

void AppDelegate::postMorningCard(bool /*force*/) {}

void AppDelegate::dailyMoments() {}
