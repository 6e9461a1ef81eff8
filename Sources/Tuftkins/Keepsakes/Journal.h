#pragma once
// The garden journal: one local HTML page that sums up the garden: today's
// and all-time numbers, the village picture, a card per project tree, the
// last two weeks as bars, strips of the recent coding sessions, and the
// village's houses, gems and bought items (with the village off, only the
// gems the expeditions found). Built anew on every request.

#include "Store/SessionRecord.h"
#include "Keepsakes/DayLog.h"
#include "SpriteLibrary.h"

#include <string>
#include <utility>
#include <vector>

class World;

namespace Journal {

// The whole page. `sessions` are the ended sessions, oldest first; `now` is
// seconds since 1970.
std::string page(const World& world, const SpriteLibrary::SpeciesByID& species, const DayLog& log,
                 const std::vector<SessionRecord>& sessions, double now);

// ---- The page's pieces ----

// One card per tree, seen most recently first; empty without trees.
std::string treeCards(const World& world, double now);
// The fourteen bars of `recent(14)`.
std::string bars(const std::vector<std::pair<double, DayLogDay>>& days);
// The eight newest ended sessions, newest first.
std::string sessionRows(const std::vector<SessionRecord>& sessions, double now);
// The buildings joined with " · "; empty when there are none.
std::string villageList(const World& world, const SpriteLibrary::SpeciesByID& species);
std::string gemsSentence(const World& world);
std::string merchantSentence(const World& world);

}  // namespace Journal
