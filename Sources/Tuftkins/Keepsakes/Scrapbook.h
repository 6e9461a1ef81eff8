#pragma once
// The scrapbook: the creatures' small deeds in the moss, counted into the day
// log as they happen, and a page of paper leaves, one per day of the last 30
// on which something happened, each with a pressed flower and a few lines.

#include "Engine/World.h"
#include "Keepsakes/DayLog.h"

#include <optional>
#include <string>
#include <vector>

class Scrapbook {
public:
    virtual ~Scrapbook() = default;
    // Counts the day's finds among a tick's sprout and moss events into
    // today's entry of `log`; nothing is written when nothing counted.
    virtual void record(const std::vector<SproutEvent>& sprouts, const std::vector<MossEvent>& moss, DayLog& log);

    // The whole page.
    static std::string page(const DayLog& log);
    // The day's sentences, possibly none.
    static std::vector<std::string> lines(const DayLogDay& day);
    // The flower pressed on the day's page: the first picked of daisy,
    // dandelion, mushroom and berries.
    static std::optional<MossSprout::Kind> pressed(const DayLogDay& day);
};
