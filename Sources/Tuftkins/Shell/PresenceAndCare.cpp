// The housekeeping's presence, morning-card, care and daily-moment duties.
// They come with the presence tracker and daily care; until then the troupe
// counts as present and these steps do nothing.

#include "Shell/AppDelegate.h"

void AppDelegate::updatePresence() {}

void AppDelegate::postMorningCard(bool /*force*/) {}

void AppDelegate::careTick(double /*elapsed*/) {}

void AppDelegate::dailyMoments() {}
