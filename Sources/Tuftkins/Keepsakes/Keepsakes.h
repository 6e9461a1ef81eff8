#pragma once
// The day log and the scrapbook as the shell feeds them.

#include "Keepsakes/DayLog.h"
#include "Keepsakes/Scrapbook.h"
#include "Engine/World.h"
#include "SpriteLibrary.h"

// The daily picture of the grown world. Until it is built the base class is
// the null object.
class TimeLapse {
public:
    virtual ~TimeLapse() = default;
    // Starts today's picture unless it exists; whether one is being made.
    virtual bool saveToday(const World&, const SpriteLibrary::SpeciesByID& /*species*/) { return false; }
};
