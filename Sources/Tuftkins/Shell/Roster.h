#pragma once
// Which creatures come out at launch: the "--spawn" list or the stored
// roster, less the creatures away on the phone or the linked screen.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Roster {

inline const std::vector<std::string> defaultRoster{"kindlet", "flurrie", "dandelet"};

// The argument after "--spawn" split at "," (empty pieces dropped, pieces
// not trimmed); nothing when "--spawn" is absent or last.
std::optional<std::vector<std::string>> spawnArgument(const std::vector<std::string>& arguments);

// The species to bring out, in order. Creatures away are taken off the
// requested list by count: one kindlet away leaves a second one at home.
std::vector<std::string> toBringOut(const std::vector<std::string>& requested, const std::set<std::string>& loaded,
                                    const std::vector<std::string>& awayOnPhone,
                                    const std::vector<std::string>& awayOnScreen);

}  // namespace Roster
