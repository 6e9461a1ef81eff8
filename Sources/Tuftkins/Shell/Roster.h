#pragma once
// Which creatures come out at launch: the "--spawn" list or the stored
// roster, less the creatures away on the phone or the linked screen.

#include "Engine/Geometry.h"
#include "Screens.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Roster {

inline const std::vector<std::string> defaultRoster{"kindlet", "flurrie", "dandelet"};

// The argument after "--spawn" split at "," (empty pieces dropped, pieces
// not trimmed); nothing when "--spawn" is absent or last.
std::optional<std::vector<std::string>> spawnArgument(const std::vector<std::string>& arguments);

// A species of the roster whose pack is not there at this start (a folder on
// a disk not mounted yet): kept in the stored roster at its place, the index
// it had among the entries that were neither away nor dropped.
struct Waiting {
    std::size_t place = 0;
    std::string id;
    bool operator==(const Waiting&) const = default;
};

struct Restored {
    std::vector<std::string> bringOut;
    std::vector<Waiting> waiting;
    // The default troupe came out in place of the species waiting for their
    // pack: company for this run, not the user's choice to keep.
    bool standIns = false;
    bool operator==(const Restored&) const = default;
};

// The species to bring out, in order. Creatures away are taken off the
// requested list by count: one kindlet away leaves a second one at home.
// Requested ids of no loaded species wait for their pack; nothing left to
// bring out brings out the default roster (or the first loaded species),
// as stand-ins when some wait.
Restored restore(const std::vector<std::string>& requested, const std::set<std::string>& loaded,
                 const std::vector<std::string>& awayOnPhone, const std::vector<std::string>& awayOnScreen);

// The roster to store: the creatures out, with the waiting ones put back at
// their places (past the end, at the end).
std::vector<std::string> withWaiting(std::vector<std::string> out, const std::vector<Waiting>& waiting);

// The requested ids of no loaded species, each once, in order.
std::vector<std::string> unknown(const std::vector<std::string>& requested, const std::set<std::string>& loaded);

// Where newcomers drop in: the visible part of the first screen whose frame
// holds the pointer, else of the main (first) screen, else nothing at all.
Rect arrivalArea(const std::vector<ScreenInfo>& screens, std::optional<Vec2> pointer);
// One newcomer at the pointer's x, kept 60 points inside the area's sides
// (the right side wins when the area is narrower than that).
double atPointer(const Rect& area, std::optional<double> pointerX);
// The i-th of n newcomers, each in the middle of its own n-th of the width.
double spread(const Rect& area, std::size_t i, std::size_t n);
// The i-th guest of a surprise party: at 20 %, 35 %, 50 %... of the width.
double party(const Rect& area, std::size_t i);
// The feet of a sprite `height` points tall whose top starts 4 points below
// the area's top edge.
double dropY(const Rect& area, double height);

}  // namespace Roster
